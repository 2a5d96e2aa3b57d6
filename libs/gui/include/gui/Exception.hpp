#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace gui {
class String;

// Every failure the toolkit reports by throwing.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Non-fatal problems go to this hook; by default a line on standard error.
void setWarningHandler(std::function<void(const String&)> handler);
void warn(const String& message);
} // namespace gui
