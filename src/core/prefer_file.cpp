// The seven yes/no preferences, "prefer.txt" and "refresh.txt".
#include <vector>

#include "core/core.h"
#include "core/tr.h"

namespace qv {

int gauto_help = 0;
int gsave = 1;
int gbgd_save = 0;
int gredk, greenk, gbluek;
int gred, green, gblue;

void fetch_prefer() {
  std::vector<std::string> lines;
  if (read_lines(gsave_dir + "refresh.txt", lines, max_prefs_bytes))
    refresh_rate = line_int(lines.empty() ? std::string() : lines[0]);

  if (!read_lines(gsave_dir + "prefer.txt", lines, max_prefs_bytes)) return;
  auto line = [&](size_t i) { return line_int(i < lines.size() ? lines[i] : std::string()); };
  gauto_help = line(0);
  gfull_screen0 = line(1);
  gsound = line(2);
  // Lines 4 to 7 came later: older files stop early, and what they lack keeps its
  // start value.
  int* const optional[] = {&gwindow0, &ghelp_popup, &gsave, &gbgd_save};
  size_t next = 3;
  for (int* value : optional) {
    if (next >= lines.size()) break;
    *value = line(next++);
  }
  if (gbgd_save != 0) {
    gred = gredk = colour_level(line(next));
    green = greenk = colour_level(line(next + 1));
    gblue = gbluek = colour_level(line(next + 2));
  }
}

int save_prefer() {
  const std::string path = gsave_dir + "prefer.txt";
  std::vector<std::string> lines;
  for (int v : {gauto_help, gfull_screen0, gsound, gwindow0, ghelp_popup, gsave, gbgd_save})
    lines.push_back(std::to_string(v));
  if (gbgd_save != 0)
    for (int v : {gred, green, gblue}) lines.push_back(std::to_string(v));
  if (!write_lines(path, lines)) {
    error_exit(text_f(_("Unable to save to %s"), path.c_str()));
    return 0;
  }
  // Accepting with one colour kept keeps the colour the table has now.
  if (gbgd_save != 0) {
    gredk = gred;
    greenk = green;
    gbluek = gblue;
  }
  return 1;
}

void prefer_reset() {
  gauto_help = 0;
  gsave = 1;
  gbgd_save = 0;
  gredk = greenk = gbluek = 0;
}

}  // namespace qv
