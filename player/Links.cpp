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

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A field name with its %HH escapes decoded and its letters in lower case.
std::string decodedName(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    int hi = -1, lo = -1;
    if (name[i] == '%' && i + 2 < name.size() && (hi = hexDigit(name[i + 1])) >= 0 &&
        (lo = hexDigit(name[i + 2])) >= 0) {
      out += char(std::tolower(hi * 16 + lo));
      i += 2;
    } else {
      out += char(std::tolower(static_cast<unsigned char>(name[i])));
    }
  }
  return out;
}

}  // namespace

std::string KeepMailFields(std::string_view address) {
  if (!startsWithNoCase(address, "mailto:")) return std::string(address);
  if (const auto hash = address.find('#'); hash != std::string_view::npos) address = address.substr(0, hash);
  const auto question = address.find('?');
  std::string out(address.substr(0, question));
  if (question == std::string_view::npos) return out;
  std::string_view query = address.substr(question + 1);
  char separator = '?';
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view field = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const std::string name = decodedName(field.substr(0, field.find('=')));
    if (name == "subject" || name == "body" || name == "cc" || name == "bcc") {
      out += separator;
      out += field;
      separator = '&';
    }
  }
  return out;
}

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
  // Control characters are refused before anything is dropped, so none can hide in a field.
  const std::string target = isOpenableAddress(address) ? KeepMailFields(address) : std::string();
  if (!isOpenableAddress(target)) {
    shell.addressRefused(address);
    return false;
  }
  shell.openAddress(target, owner, mode);
  return true;
}

}  // namespace show
