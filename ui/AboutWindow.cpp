#include "ui/AboutWindow.h"

#include "player/Links.h"

namespace show {

TAboutWindow::TAboutWindow()
    : Title(ControlKind::Label, "Title", "", Rect::fromSize(16, 16, 289, 19), "Screen Saver"),
      Text(ControlKind::Label, "Text", "", Rect::fromSize(16, 48, 289, 73), "Created by Unknown Author"),
      Link(ControlKind::Label, "Link", "", Rect::fromSize(16, 143, 193, 13)),
      btnClose("btnClose", "", Rect::fromSize(224, 135, 82, 25), "Close", true, false) {
  Link.pointer = PointerShape::Hand;
}

void TAboutWindow::FormShow(const std::string& title, const std::string& aboutText,
                            const std::string& website) {
  if (!title.empty()) Title.caption = title;
  if (!aboutText.empty()) Text.caption = aboutText;
  website_ = website;
  if (!website.empty())
    Link.caption = website;
  else
    Link.visible = false;
}

void TAboutWindow::LinkClick(Shell& shell) {
  OpenAddress(shell, website_, Handle, ShowMode::Normal);
}

void TAboutWindow::btnCloseClick() {
  Visible = false;
  if (OnClose) OnClose();
}

void btnAboutClick(TAboutWindow& about, const std::string& title, const std::string& aboutText,
                   const std::string& website, const std::function<void()>& showModal) {
  about.FormShow(title, aboutText, website);
  about.Visible = true;
  if (showModal) showModal();
}

void btnWebsiteClick(std::string& website, Shell& shell, WindowHandle mainWindow) {
  website = WithWebPrefix(website);
  OpenAddress(shell, website, mainWindow, ShowMode::Normal);
}

void imgBannerClick(const std::string& bannerlink, Shell& shell) {
  if (bannerlink.empty()) return;
  OpenAddress(shell, bannerlink, 0, ShowMode::Default);
}

void LinkClick(Shell& shell, WindowHandle mainWindow) {
  OpenAddress(shell, std::string(kHomePage), mainWindow, ShowMode::Normal);
}

}  // namespace show
