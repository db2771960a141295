// The player's language: chosen once from the environment, as gettext programs do, and
// looked up through glibc's gettext in the catalogues of the data folder's locale/.
#include <libintl.h>
#include <sys/stat.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "core/tr.h"

namespace qv {

std::string glanguage;

namespace {

constexpr char domain[] = "quarvel";
std::string glocale_dir;  // data + "locale/", where the chosen catalogue lies

bool regular_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "de_DE.UTF-8@euro" -> "de_DE", "de"; English and the C locale -> none, and `english`
// is set so the search stops there rather than trying a later variable.
std::vector<std::string> candidates(const std::string& name, bool& english) {
  std::string base = name.substr(0, name.find_first_of(".@"));
  english = base == "C" || base == "POSIX" || base == "en" || base.rfind("en_", 0) == 0;
  if (english || base.empty()) return {};
  std::vector<std::string> out{base};
  const size_t cut = base.find('_');
  if (cut != std::string::npos) out.push_back(base.substr(0, cut));
  return out;
}

}  // namespace

std::string choose_language(const std::function<std::string(const char*)>& env,
                            const std::function<bool(const std::string&)>& have) {
  auto pick = [&](const std::string& name, bool& english) -> std::string {
    for (const std::string& c : candidates(name, english))
      if (have(c)) return c;
    return "";
  };
  // LANGUAGE is a list of preferences: the first one shipped wins, and an English entry
  // ends the list as English. A list naming nothing shipped means English too, as
  // gettext reads it: the locale variables are not asked.
  const std::string list = env("LANGUAGE");
  if (!list.empty()) {
    size_t i = 0;
    while (i <= list.size()) {
      size_t j = list.find(':', i);
      if (j == std::string::npos) j = list.size();
      bool english = false;
      const std::string got = pick(list.substr(i, j - i), english);
      if (!got.empty() || english) return got;
      i = j + 1;
    }
    return "";
  }
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string v = env(var);
    if (v.empty()) continue;
    bool english = false;
    return pick(v, english);
  }
  return "";
}

void language_start(const std::string& data) {
  std::setlocale(LC_ALL, "");
  // The files the game writes and reads keep numbers in one form whatever the player's
  // locale: a German decimal comma must never reach a save.
  std::setlocale(LC_NUMERIC, "C");
  glocale_dir = data + "locale/";
  glanguage = choose_language(
      [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
      },
      [](const std::string& l) {
        return regular_file(glocale_dir + l + "/LC_MESSAGES/" + domain + ".mo");
      });
  if (glanguage.empty()) return;
  // gettext reads LANGUAGE only under a locale other than "C", and a player's locale
  // (de_DE.UTF-8, say) need not be installed for the game to speak German: the
  // catalogue is ours. So the choice is handed to gettext as LANGUAGE, under C.UTF-8
  // when the locale could not be set.
  const char* messages = std::setlocale(LC_MESSAGES, nullptr);
  if (!messages || std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0)
    std::setlocale(LC_MESSAGES, "C.UTF-8");
  setenv("LANGUAGE", glanguage.c_str(), 1);
  bindtextdomain(domain, glocale_dir.c_str());
  // The catalogues are UTF-8 and so is every text the game draws, whatever LC_CTYPE.
  bind_textdomain_codeset(domain, "UTF-8");
}

const char* tr(const char* english) {
  return glanguage.empty() ? english : dgettext(domain, english);
}

const char* tr_n(const char* one, const char* many, unsigned long n) {
  if (glanguage.empty()) return n == 1 ? one : many;
  return dngettext(domain, one, many, n);
}

std::string text_f(const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, pattern, args);
  va_end(args);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), pattern, again);
    out.resize(static_cast<size_t>(n));
  }
  va_end(again);
  return out;
}

std::string language_file(const std::string& rel) {
  if (!glanguage.empty()) {
    const std::string own = glocale_dir + glanguage + "/" + rel;
    if (regular_file(own)) return own;
  }
  return gdata + rel;
}

}  // namespace qv
