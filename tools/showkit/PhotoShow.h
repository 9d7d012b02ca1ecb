// The generic photo show: the player with a small package of ours that follows the user's
// own photo folders (the mark kFollowsUserPhotos). Its one packed item is a card saying
// how to choose the folders; the card shows while no photo has been found, and pan and
// zoom is on until the user turns it off (the player reads the mark for that).
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "graphics/Bitmap32.h"
#include "platform/TextRenderer.h"

namespace showtool {

inline constexpr char kPhotoShowTitle[] = "Slide show of your photos";
inline constexpr int kPhotoCardWidth = 1920, kPhotoCardHeight = 1080;

// Whose card: where the folders are chosen differs between the two systems.
enum class CardSystem { Linux, Windows };

struct CardLine {
  enum Kind { Heading, Text, Command, Gap } kind;
  std::string text;  // Latin-1, as the text renderer takes it
};

// The font a card line is drawn in (a gap: the body's).
[[nodiscard]] show::FontSpec cardFont(CardLine::Kind kind);

// What the card says, line by line.
[[nodiscard]] std::vector<CardLine> photoCardLines(CardSystem system);

// The card at 1920 x 1080: the lines centred on a plain dark ground.
[[nodiscard]] show::Bitmap32 paintPhotoCard(show::TextRenderer& text, CardSystem system);

// The photo show's manifest (see readManifest): its title and about text, the card file
// `card` (relative to the manifest's folder) as the one item, the mark, and the folder
// shows' defaults (eight seconds a picture, every effect, fitted, starting again) in mixed order.
[[nodiscard]] nlohmann::json photoShowManifest(const std::filesystem::path& card);

}  // namespace showtool
