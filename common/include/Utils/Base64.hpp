#pragma once

// Base64 of raw bytes held in std::string.

#include <string>

// RFC 4648 Base64 with "=" padding, no line breaks; with url, "-" and "_" with "." padding.
std::string base64_encode(const std::string& s, bool url = false);

// Lenient decoding: both alphabets, even mixed; "=" or "." as padding; a last group may lack padding;
// texts joined together decode to their joined bytes. With remove_linebreaks, line feeds are dropped first.
// Throws std::runtime_error "Input is not valid base64-encoded data." for a character outside both
// alphabets where a value is needed, and std::out_of_range when one character is left after the last
// complete group of four.
std::string base64_decode(const std::string& s, bool remove_linebreaks = false);
