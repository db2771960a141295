// The built data folder holds every file the game names, and each loads the way the
// game loads it.
#include "game_fixture.h"

namespace {

using DataFolderTest = GameTest;

TEST_F(DataFolderTest, EveryNamedFileLoads) {
  std::vector<std::string> images = {
      "pointer.bmp", "white.bmp",  "exit.png",   "box.png",    "boxf.png",    "reload.png",
      "jigsaw.png",  "quick_pick.png", "fetch.png", "do_new.png", "swatch.bmp", "cross.png",
      "prefer.png",  "yes.png",    "no.png",     "yes_grey.png", "no_grey.png"};
  for (int n = 1; n <= 4; ++n) images.push_back("arrow" + std::to_string(n) + ".png");
  for (int n = 0; n <= 4; ++n) images.push_back("help" + std::to_string(n) + ".png");
  for (int n = 1; n <= 7; ++n) images.push_back("flash/1/" + std::to_string(n) + ".png");
  for (const std::string& f : images) {
    image img = load_image(gdata + "images/" + f, IMG_MASKED | IMG_FILTERED);
    EXPECT_NE(img, nullptr) << f;
    free_image(img);
  }
  for (const char* f : {"fonts/Tahoma.ttf", "fonts/courbi.ttf"})
    EXPECT_NE(load_font(gdata + f, 22), nullptr) << f;
  for (const char* f : {"sounds/music.ogg", "sounds/click.wav", "sounds/magic.wav"})
    EXPECT_NE(load_sound(gdata + f), nullptr) << f;
  // The jigsaws the game names, read by the game's own loader.
  gnew = gdata;
  for (const char* name : {"0000kelpo", "9995market1", "4975red_mixer"}) {
    EXPECT_EQ(load_fixed(name), 1) << name;
    EXPECT_NE(gpic_img, nullptr) << name;
  }
  EXPECT_EQ(glast_error, "");
}

}  // namespace
