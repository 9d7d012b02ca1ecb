// The About window of a show and the four ways the configuration panel opens an address:
// the About window's link, the website button, the banner strip and the panel's bottom
// link to the builder's home page. Addresses go through OpenAddress (player/Links.h), so
// a show's texts can never make the shell start anything but a web or mail address.
#pragma once

#include <functional>
#include <string>

#include "platform/Shell.h"
#include "ui/Controls.h"

namespace show {

class TAboutWindow {
 public:
  TAboutWindow();

  // Each time the window is shown: the show's title, about text and website replace the
  // designed captions when they are not empty; without a website the link is hidden.
  void FormShow(const std::string& title, const std::string& aboutText, const std::string& website);
  // Opens the website as it stands (the website button may have prefixed it by now).
  void LinkClick(Shell& shell);
  void btnCloseClick();

  std::string Caption = "About";
  WindowSize ClientSize{314, 168};
  bool Visible = false;     // created hidden at program start
  WindowHandle Handle = 0;  // the shell's window, owner of what the link opens
  std::function<void()> OnClose;

  TControl Title;
  TControl Text;
  TControl Link;
  TButton btnClose;

 private:
  std::string website_;
};

// The panel's About button: fills the About window and asks the shell (showModal) to show
// it modally.
void btnAboutClick(TAboutWindow& about, const std::string& title, const std::string& aboutText,
                   const std::string& website, const std::function<void()>& showModal);

// The website button: "http://" goes in front of a website without a scheme, and the
// stored text keeps it for the rest of the run (the About link shows it too).
void btnWebsiteClick(std::string& website, Shell& shell, WindowHandle mainWindow);

// The banner strip: opens the banner link when there is one.
void imgBannerClick(const std::string& bannerlink, Shell& shell);

// The panel's bottom link: the builder's home page.
void LinkClick(Shell& shell, WindowHandle mainWindow);

}  // namespace show
