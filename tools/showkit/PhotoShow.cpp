/*
 * Makes the text, the picture and the manifest of a show whose one packed item is a card of
 * instructions. paintPhotoCard takes its lines from photoCardLines and their fonts from cardFont,
 * measures them all, then draws them centred. photoShowManifest gets only the path of a card file,
 * so saving the painted bitmap there is left to the caller. The card's heading and the show's
 * title share kPhotoShowTitle.
 */
#include "tools/showkit/PhotoShow.h"

#include <algorithm>

namespace showtool {

show::FontSpec cardFont(CardLine::Kind kind) {
  switch (kind) {
    case CardLine::Heading:
      return {"", 48, show::kFontBold};
    case CardLine::Command:
      return {"Monospace", 20, 0};
    default:
      // Also the font of a gap, whose height paintPhotoCard measures with it.
      return {"", 24, 0};
  }
}

std::vector<CardLine> photoCardLines(CardSystem system) {
  if (system == CardSystem::Windows)
    return {{CardLine::Heading, kPhotoShowTitle},
            {CardLine::Text, "Your photos show here as soon as they are found."},
            {CardLine::Text, "This screensaver follows your Pictures folder."},
            {CardLine::Gap, ""},
            {CardLine::Text, "To choose other folders: right-click Photos.scr and choose Configure"},
            {CardLine::Text, "(or Settings... in the Screen Saver Settings),"},
            {CardLine::Text, "then the Folders tab, Add..."}};
  return {
      {CardLine::Heading, kPhotoShowTitle},
      {CardLine::Text, "Your photos show here as soon as they are found."},
      {CardLine::Text, "This screensaver follows the image folder set in xscreensaver's Settings,"},
      {CardLine::Text, "or else your Pictures folder."},
      {CardLine::Gap, ""},
      {CardLine::Text, "To choose other folders: xscreensaver's Settings, this screensaver,"},
      {CardLine::Text, "Settings..., Photo folder; or in a terminal:"},
      {CardLine::Command, "showtool install /usr/libexec/xscreensaver/showplayer-photos --folder ~/Photos"}};
}

show::Bitmap32 paintPhotoCard(show::TextRenderer& text, CardSystem system) {
  constexpr show::Pixel kGround = 0xFF1C2431, kHeading = 0xFFFFFFFF, kBody = 0xFFD6DDE8,
                        kCommand = 0xFFFFD58A;
  show::Bitmap32 card(kPhotoCardWidth, kPhotoCardHeight, kGround);
  struct Placed {
    const CardLine* line;
    show::FontSpec font;
    show::TextExtent size;
  };
  // `placed` points into this vector, so it must stay alive and unchanged until the drawing is
  // done.
  const std::vector<CardLine> lines = photoCardLines(system);
  std::vector<Placed> placed;
  int total = 0;
  for (const CardLine& l : lines) {
    const show::FontSpec font = cardFont(l.kind);
    // A gap is half a line of text; the heading is followed by one.
    show::TextExtent size = text.measure(font, l.kind == CardLine::Gap ? "" : l.text);
    if (l.kind == CardLine::Gap) size.height /= 2;
    // A measured height of 60 becomes 90, which spaces the next line without an entry of its own.
    if (l.kind == CardLine::Heading) size.height += size.height / 2;
    placed.push_back({&l, font, size});
    total += size.height;
  }
  // The first y needs the height of all lines, hence the measuring pass. A total of 600 starts at
  // (1080 - 600) / 2 = 240; text taller than the card starts at 0 and runs off the bottom.
  int y = std::max(0, (kPhotoCardHeight - total) / 2);
  for (const Placed& p : placed) {
    if (p.line->kind != CardLine::Gap) {
      const int x = std::max(0, (kPhotoCardWidth - p.size.width) / 2);
      const show::Pixel colour = p.line->kind == CardLine::Heading   ? kHeading
                                 : p.line->kind == CardLine::Command ? kCommand
                                                                     : kBody;
      text.draw(card, p.font, x, y, p.line->text, colour, true);
    }
    y += p.size.height;
  }
  return card;
}

nlohmann::json photoShowManifest(const std::filesystem::path& card) {
  // nlohmann/json reads a braced list of pairs that begin with a string as an object, while the
  // braces around the single item path make an array, so "items" stays a list.
  return {{"compress", false},
          {"header",
           {{"Seconds", 8},
            {"DisplayOrder", 2},
            {"EffectSpeed", 5},
            {"Stretch", 0},
            {"Loop", true},
            {"FollowsUserPhotos", true}}},
          {"texts",
           {{"Title", kPhotoShowTitle},
            {"AboutText", "A slide show of the photos in your own folders, new ones included as they come."},
            {"Effect", "all"}}},
          {"items", {card.generic_string()}}};
}

}  // namespace showtool
