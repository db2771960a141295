// The words of the worded pictures in another language, read from the same compiled
// catalogue (.mo) the game reads through gettext. The art tool reads it itself rather
// than through the C library: the build must draw every language whatever locales the
// building machine has installed.
#include <cstdint>
#include <cstring>
#include <map>

#include "art.h"
#include "core/tr.h"

namespace {

// msgid -> msgstr; a plural entry is keyed by its singular and holds its forms
// separated by NULs, as the file stores them.
std::map<std::string, std::string> g_words;

// A catalogue is a few tens of kilobytes; a file far past that is not one of ours.
constexpr size_t k_max_catalogue = 4u << 20;

}  // namespace

bool catalogue_load(const std::string& path, std::string& why) {
  g_words.clear();
  std::string bytes;
  if (!read_file(path, bytes, k_max_catalogue)) {
    why = "can't read the catalogue " + path;
    return false;
  }
  const size_t size = bytes.size();
  auto word = [&](size_t at, bool swap, uint32_t& out) {
    if (at > size || size - at < 4) return false;
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    out = swap ? __builtin_bswap32(v) : v;
    return true;
  };
  uint32_t magic = 0;
  if (!word(0, false, magic) || (magic != 0x950412deu && magic != 0xde120495u)) {
    why = path + " is not a compiled catalogue";
    return false;
  }
  const bool swap = magic != 0x950412deu;
  uint32_t n = 0, originals = 0, translations = 0;
  if (!word(8, swap, n) || !word(12, swap, originals) || !word(16, swap, translations)) {
    why = path + " is cut short";
    return false;
  }
  // One string of the table at `table`: its length and offset, which must lie inside.
  auto string_at = [&](uint32_t table, uint32_t i, std::string& out) {
    uint32_t len = 0, off = 0;
    const size_t at = static_cast<size_t>(table) + static_cast<size_t>(i) * 8;
    if (!word(at, swap, len) || !word(at + 4, swap, off)) return false;
    if (off > size || len > size - off) return false;
    out.assign(bytes.data() + off, len);
    return true;
  };
  for (uint32_t i = 0; i < n; ++i) {
    std::string id, str;
    if (!string_at(originals, i, id) || !string_at(translations, i, str)) {
      why = path + ": entry " + std::to_string(i) + " lies outside the file";
      g_words.clear();
      return false;
    }
    // The plural's key is its singular; the header (empty msgid) is of no use here.
    id = id.substr(0, id.find('\0'));
    if (!id.empty() && !str.empty()) g_words[id] = str;
  }
  return true;
}

void catalogue_clear() { g_words.clear(); }

namespace qv {

const char* tr(const char* english) {
  const auto it = g_words.find(english);
  return it == g_words.end() ? english : it->second.c_str();
}

// Every language the art tool draws chooses its plural as English does for the counts
// it draws (all above one), so the second form serves.
const char* tr_n(const char* one, const char* many, unsigned long n) {
  const auto it = g_words.find(one);
  if (it == g_words.end()) return n == 1 ? one : many;
  const std::string& forms = it->second;
  const size_t cut = forms.find('\0');
  if (n == 1 || cut == std::string::npos) return forms.c_str();
  return forms.c_str() + cut + 1;
}

}  // namespace qv
