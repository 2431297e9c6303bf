// The update banner: told of a newer version by a background check, it offers the Update
// button, which replaces the program folder (packaged) or opens the address (source tree).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QLabel>

#include "app/gui/rounded_card.h"
#include "compiler/json.h"

namespace zpx::gui {

class MainWindow;
class PillButton;

// What the banner does to the world, so that tests can stand in for the network and the swap.
struct UpdateDriver {
  // The manifest of a newer version, or nothing; runs on the check thread.
  std::function<std::optional<json>()> check;
  // Downloads, checks, unpacks and launches the update; runs on a worker thread and tells the
  // bytes received (total -1 when unknown) on that thread. Fails with the error to show.
  std::function<void(const json& manifest,
                     const std::function<void(std::int64_t, std::int64_t)>& progress)>
      install;
  // True when the update replaces the program folder: packaged, and not owned by a package
  // manager.
  std::function<bool()> packaged;
};

// The update server and the running program's own folder.
UpdateDriver system_update_driver();

// A driver that never finds an update, for windows that must not reach the network.
UpdateDriver no_update_driver();

class UpdateBanner : public RoundedCard {
 public:
  UpdateBanner(MainWindow& window, UpdateDriver driver);

  // Starts the check thread; it never keeps the program alive.
  void start_check();
  // Fills the banner for `manifest` and places it below the footer; once per run.
  void show_update(const json& manifest);
  // The Update button's command.
  void _start_update(const json& manifest);

  const QLabel* text() const { return text_; }
  PillButton* button() const { return button_; }
  bool placed() const { return placed_; }
  bool updating() const { return updating_; }

 private:
  void set_text(const std::string& text);
  void failed(const json& manifest, const std::string& error);

  MainWindow& window_;
  UpdateDriver driver_;
  QLabel* text_ = nullptr;
  PillButton* button_ = nullptr;
  bool placed_ = false;
  bool updating_ = false;
};

// Creates the banner, not placed, right after the hero banner; the window starts the check.
void _update_banner_place(MainWindow& window, UpdateDriver driver);

}  // namespace zpx::gui
