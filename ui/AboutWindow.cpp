/*
 * Fills the About window with a show's texts and hands its address, like those of the website
 * button, the banner and the bottom link, to openAddress. onAboutButtonClick sets the order: texts
 * first, then the visible flag, then the modal call; onCloseButtonClick takes the flag back.
 */
#include "ui/AboutWindow.h"

#include "player/Links.h"

namespace show {

AboutWindow::AboutWindow()
    : Title(ControlKind::Label, "Title", "", Rect::fromSize(16, 16, 289, 19), "Screen Saver"),
      text(ControlKind::Label, "Text", "", Rect::fromSize(16, 48, 289, 73), "Created by Unknown Author"),
      link(ControlKind::Label, "Link", "", Rect::fromSize(16, 143, 193, 13)),
      btnClose("btnClose", "", Rect::fromSize(224, 135, 82, 25), "Close", true, false) {
  link.pointer = PointerShape::Hand;
}

void AboutWindow::onWindowShown(const std::string& title, const std::string& aboutText,
                                const std::string& website) {
  // An empty text leaves the caption as it stands.
  if (!title.empty()) Title.caption = title;
  if (!aboutText.empty()) text.caption = aboutText;
  website_ = website;
  if (!website.empty())
    link.caption = website;
  else
    link.visible = false;
}

void AboutWindow::onLinkClick(UrlOpener& shell) {
  openAddress(shell, website_, handle, ShowMode::Normal);
}

void AboutWindow::onCloseButtonClick() {
  // Hidden before the callback runs, so onClose finds the window already closed.
  visible = false;
  if (onClose) onClose();
}

void onAboutButtonClick(AboutWindow& about, const std::string& title, const std::string& aboutText,
                        const std::string& website, const std::function<void()>& showModal) {
  about.onWindowShown(title, aboutText, website);
  about.visible = true;
  // Comes last, because a modal call may not return until the window is closed.
  if (showModal) showModal();
}

void onWebsiteButtonClick(std::string& website, UrlOpener& shell, WindowHandle mainWindow) {
  // Written back through the reference, so later readers of the stored text get the prefixed
  // address.
  website = withWebPrefix(website);
  openAddress(shell, website, mainWindow, ShowMode::Normal);
}

void onBannerClick(const std::string& bannerlink, UrlOpener& shell) {
  if (bannerlink.empty()) return;
  openAddress(shell, bannerlink, 0, ShowMode::Default);
}

void onLinkClick(UrlOpener& shell, WindowHandle mainWindow) {
  openAddress(shell, std::string(kHomePage), mainWindow, ShowMode::Normal);
}

}  // namespace show
