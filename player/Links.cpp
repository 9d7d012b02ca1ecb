#include "player/Links.h"

#include <cctype>

namespace show {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// Characters that are never part of an address written out in full, and that a program
// started with the address as its argument could read as the argument's end.
bool isForbidden(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == ' ' || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
         c == '`' || c == '{' || c == '|' || c == '}';
}

}  // namespace

bool isOpenableAddress(std::string_view address) {
  for (char c : address)
    if (isForbidden(static_cast<unsigned char>(c))) return false;
  std::string_view rest;
  if (startsWithNoCase(address, "http://")) {
    rest = address.substr(7);
  } else if (startsWithNoCase(address, "https://")) {
    rest = address.substr(8);
  } else if (startsWithNoCase(address, "mailto:")) {
    return address.size() > 7;
  } else {
    return false;
  }
  return !rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#';
}

bool hasScheme(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text.front()))) return false;
  std::size_t i = 1;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isalnum(c) || c == '+' || c == '-' || c == '.') {
      ++i;
      continue;
    }
    break;
  }
  if (i >= text.size() || text[i] != ':') return false;
  // "host:8080" or "host:8080/page" is a host with a port, not a scheme.
  std::size_t j = i + 1;
  while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
  const bool port = j > i + 1 && (j == text.size() || text[j] == '/');
  return !port;
}

std::string withWebPrefix(std::string_view website) {
  if (hasScheme(website)) return std::string(website);
  return "http://" + std::string(website);
}

bool openAddress(UrlOpener& shell, const std::string& address, WindowHandle owner, ShowMode mode) {
  if (!isOpenableAddress(address)) {
    shell.addressRefused(address);
    return false;
  }
  shell.openAddress(address, owner, mode);
  return true;
}

}  // namespace show
