#pragma once

// Base64 of raw bytes held in std::string.

#include <optional>
#include <string>
#include <string_view>

// RFC 4648 Base64 with "=" padding, no line breaks; with url, "-" and "_" with "." padding.
std::string base64_encode(std::string_view s, bool url = false);
// Base64url without padding, the form tokens carry.
std::string base64url_encode_unpadded(std::string_view s);

// Lenient decoding: both alphabets, even mixed; "=" or "." as padding; a last group may lack padding;
// texts joined together decode to their joined bytes. With remove_linebreaks, line feeds are dropped first.
// Throws std::runtime_error "Input is not valid base64-encoded data." for a character outside both
// alphabets where a value is needed, and std::out_of_range when one character is left after the last
// complete group of four.
std::string base64_decode(const std::string& s, bool remove_linebreaks = false);

// Strict decoding: only what the matching encoder writes, so each text has exactly one decoding.
// Standard: the "+/" alphabet, a length that is a multiple of four, "=" only as the last one or two
// characters. UrlUnpadded: the "-_" alphabet, no padding, no length of the form 4k + 1. In both, the
// bits left over after the last byte must be zero; blanks, line breaks and the other alphabet are refused.
enum class Base64Form { Standard, UrlUnpadded };
std::optional<std::string> base64_decode_strict(std::string_view s, Base64Form form = Base64Form::Standard);
