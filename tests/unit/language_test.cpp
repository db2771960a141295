// The player's language: which one the environment asks for, what gettext then gives,
// and which pictures the game loads for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "core/core.h"
#include "core/tr.h"

using namespace qv;

namespace {

// One row of the choice table: a description printed on failure, the environment to read, and the
// language expected, where "" means English.
struct choice_case {
  const char* what;
  std::map<std::string, std::string> env;
  const char* chosen;
};

}  // namespace

TEST(LanguageTest, ChoosesAsGettextDoesAmongTheShippedLanguages) {
  // There is a pt_BR catalogue but no plain pt, so pt_PT has nothing to fall back on and gets
  // English.
  const std::set<std::string> shipped = {"de", "fr", "pt_BR"};
  const choice_case cases[] = {
      {"nothing set", {}, ""},
      {"LANG alone", {{"LANG", "de_DE.UTF-8"}}, "de"},
      {"LC_MESSAGES over LANG", {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "fr"},
      {"LC_ALL over LC_MESSAGES",
       {{"LC_ALL", "de_AT.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}, {"LANG", "fr_FR"}},
       "de"},
      {"LANGUAGE over LC_ALL", {{"LANGUAGE", "fr"}, {"LC_ALL", "de_DE.UTF-8"}}, "fr"},
      {"an empty LANGUAGE is no list", {{"LANGUAGE", ""}, {"LANG", "de_DE"}}, "de"},
      {"the first shipped of LANGUAGE's list", {{"LANGUAGE", "eo:sv:fr:de"}}, "fr"},
      {"English in the list ends it", {{"LANGUAGE", "en_GB:de"}}, ""},
      {"a list of nothing shipped is English", {{"LANGUAGE", "eo:sv"}, {"LANG", "de_DE"}}, ""},
      {"the country's own catalogue first", {{"LANG", "pt_BR.UTF-8"}}, "pt_BR"},
      {"no catalogue for Portugal", {{"LANG", "pt_PT.UTF-8"}}, ""},
      {"a modifier and a codeset", {{"LC_ALL", "fr_BE.ISO-8859-1@euro"}}, "fr"},
      {"the C locale", {{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, ""},
      {"C.UTF-8", {{"LC_ALL", "C.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, ""},
      {"POSIX", {{"LANG", "POSIX"}}, ""},
      {"an unknown language", {{"LANG", "xx_YY"}}, ""},
  };
  for (const choice_case& c : cases) {
    // A fake lookup and a fake set of shipped languages stand in for the environment and the data
    // folder, so the real environment is never read or changed.
    const std::string got = choose_language(
        [&](const char* name) {
          const auto it = c.env.find(name);
          // A variable absent from the map reads as an empty string, so an unset variable and an
          // empty one look the same.
          return it == c.env.end() ? std::string() : it->second;
        },
        [&](const std::string& l) { return shipped.count(l) > 0; });
    EXPECT_EQ(got, c.chosen) << c.what;
  }
}

// A data folder with the German catalogue and one German picture: the game speaks
// German, loads that picture in German and every other in English, even with LC_ALL=C
// and no German locale installed on the machine.
TEST(LanguageTest, GermanWordsAndPicturesWithEnglishForTheMissingOnes) {
  namespace fs = std::filesystem;
  // The process id in the folder name keeps concurrent test runs from sharing one folder.
  const fs::path dir = fs::temp_directory_path() / ("quarvel-language-" + std::to_string(getpid()));
  fs::create_directories(dir / "locale/de/LC_MESSAGES");
  fs::create_directories(dir / "locale/de/images");
  fs::create_directories(dir / "images");
  fs::copy_file(std::string(QV_DATA_DIR) + "/locale/de/LC_MESSAGES/quarvel.mo",
                dir / "locale/de/LC_MESSAGES/quarvel.mo");
  // Only help0.png gets a German copy, so exit.png must fall back to the top-level images folder.
  fs::copy_file(std::string(QV_DATA_DIR) + "/locale/de/images/help0.png",
                dir / "locale/de/images/help0.png");
  const std::string data = dir.string() + "/";
  const std::string old_data = gdata;
  // gdata is pointed at the temporary folder and restored before the folder is removed.
  gdata = data;

  setenv("LANGUAGE", "de", 1);
  // LC_ALL=C alone would mean English; LANGUAGE still wins, as in the choice table.
  setenv("LC_ALL", "C", 1);
  language_start(data);
  EXPECT_EQ(glanguage, "de");
  EXPECT_STREQ(_("Exit"), "Beenden");
  // The count of 1 takes the singular form from the catalogue and 24 takes the plural.
  EXPECT_STREQ(tr_n("%d piece", "%d pieces", 1), "%d Teil");
  EXPECT_STREQ(tr_n("%d piece", "%d pieces", 24), "%d Teile");
  EXPECT_STREQ(_("a text no catalogue has"), "a text no catalogue has");
  EXPECT_EQ(language_file("images/help0.png"), data + "locale/de/images/help0.png");
  EXPECT_EQ(language_file("images/exit.png"), data + "images/exit.png");

  // A language without a catalogue is English, pictures and words.
  setenv("LANGUAGE", "sv", 1);
  language_start(data);
  EXPECT_EQ(glanguage, "");
  EXPECT_STREQ(_("Exit"), "Exit");
  EXPECT_EQ(language_file("images/help0.png"), data + "images/help0.png");

  // Restarting in English keeps this language from carrying over into later tests in the same
  // process.
  setenv("LANGUAGE", "en", 1);
  language_start(data);
  gdata = old_data;
  std::error_code ec;
  // The error_code overload makes a failed cleanup report into ec instead of throwing.
  fs::remove_all(dir, ec);
}
