// The About window of a show and the four ways the configuration panel opens an address:
// the About window's link, the website button, the banner strip and the panel's bottom
// link to the builder's home page. Addresses go through OpenAddress (player/Links.h), so
// a show's texts can never make the shell start anything but a web or mail address.
#pragma once

#include <functional>
#include <string>

#include "platform/UrlOpener.h"
#include "ui/Controls.h"

namespace show {

class AboutWindow {
 public:
  AboutWindow();

  // Each time the window is shown: the show's title, about text and website replace the
  // designed captions when they are not empty; without a website the link is hidden.
  void onWindowShown(const std::string& title, const std::string& aboutText, const std::string& website);
  // Opens the website as it stands (the website button may have prefixed it by now).
  void onLinkClick(UrlOpener& shell);
  void onCloseButtonClick();

  std::string caption = "About";
  WindowSize clientSize{314, 168};
  bool visible = false;     // created hidden at program start
  WindowHandle handle = 0;  // the shell's window, owner of what the link opens
  std::function<void()> onClose;

  Control Title;
  Control text;
  Control link;
  Button btnClose;

 private:
  std::string website_;
};

// The panel's About button: fills the About window and asks the shell (showModal) to show
// it modally.
void onAboutButtonClick(AboutWindow& about, const std::string& title, const std::string& aboutText,
                        const std::string& website, const std::function<void()>& showModal);

// The website button: "http://" goes in front of a website without a scheme, and the
// stored text keeps it for the rest of the run (the About link shows it too).
void onWebsiteButtonClick(std::string& website, UrlOpener& shell, WindowHandle mainWindow);

// The banner strip: opens the banner link when there is one.
void onBannerClick(const std::string& bannerlink, UrlOpener& shell);

// The panel's bottom link: the builder's home page.
void onLinkClick(UrlOpener& shell, WindowHandle mainWindow);

}  // namespace show
