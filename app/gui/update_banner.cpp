#include "app/gui/update_banner.h"

#include <memory>
#include <thread>

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "app/gui/background.h"
#include "app/gui/colour.h"
#include "app/gui/dialogs.h"
#include "app/gui/font.h"
#include "app/gui/guarded.h"
#include "app/gui/main_window.h"
#include "app/gui/palette.h"
#include "app/gui/pill_button.h"
#include "app/gui/theme.h"
#include "compiler/resource_base.h"
#include "compiler/value.h"
#include "update/self_update.h"
#include "update/update_check.h"
#include "update/update_server.h"

namespace zpx::gui {
namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// The address the browser opens and the warning names: the member whenever it is present.
std::string shown_url(const json& manifest) {
  const json* url = member(manifest, "url");
  return url ? display_text(*url) : std::string(update::UPDATE_ZIP_URL);
}

}  // namespace

UpdateDriver system_update_driver() {
  return {
      [] { return update::update_available(); },
      [](const json& manifest, const std::function<void(std::int64_t, std::int64_t)>& progress) {
        update::do_update(manifest, progress);
      },
      [] { return compiler::resource_base().layout == compiler::Layout::packaged; },
  };
}

UpdateDriver no_update_driver() {
  return {[] { return std::optional<json>(); }, [](const json&, const auto&) {},
          [] { return false; }};
}

UpdateBanner::UpdateBanner(MainWindow& window, UpdateDriver driver)
    : RoundedCard(window.outer(), false, 12, 12, RC.accent_soft, RC.accent),
      window_(window),
      driver_(std::move(driver)) {
  hide();
}

void UpdateBanner::start_check() {
  QPointer<MainWindow> window(&window_);
  // Counted before the thread starts, so that a close meanwhile sees it.
  std::thread([window, check = driver_.check, running = std::make_shared<BackgroundWork>()] {
    std::optional<json> manifest;
    try {
      manifest = check();
    } catch (const std::exception&) {
      // A failed check looks like no newer version.
    }
    if (!manifest) return;
    post_to_window(window, [m = *manifest](MainWindow& w) {
      if (w.update_banner()) w.update_banner()->show_update(m);
    });
  }).detach();
}

void UpdateBanner::show_update(const json& manifest) {
  if (placed_) return;
  placed_ = true;
  QWidget* b = body();
  fill_background(b, RC.accent_soft);
  auto* row = new QHBoxLayout(b);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  text_ = plain_label(b, QString(), RC.ink, RC.accent_soft, 10);
  text_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  const json* version = member(manifest, "version");
  const json* notes = member(manifest, "notes");
  set_text(window_.tr("upd_new", {{"ver", version ? display_text(*version) : std::string()},
                                  {"notes", notes ? display_text(*notes) : std::string()}}));
  row->addWidget(text_, 0, Qt::AlignLeft);
  row->addStretch();
  button_ = (new PillButton(b, q(window_.tr("upd_btn")), {}, true, RC.accent_soft))->pack(row);
  button_->cmd = guarded([this, manifest] { _start_update(manifest); });
  window_.outer_layout()->addSpacing(12);
  window_.outer_layout()->addWidget(this);
  show();
  window_.grow_by(12 + sizeHint().height());
}

void UpdateBanner::set_text(const std::string& text) { text_->setText(q(text)); }

void UpdateBanner::_start_update(const json& manifest) {
  if (updating_) return;
  if (!driver_.packaged()) {
    window_.dialogs().open_url(q(shown_url(manifest)));
    return;
  }
  updating_ = true;
  button_->set_enabled(false);
  const std::string downloading = window_.tr("upd_downloading");
  set_text(downloading);
  // The download and the unpacking go to a worker, so the window keeps drawing and answering.
  QPointer<MainWindow> window(&window_);
  std::thread([window, manifest, downloading, install = driver_.install,
               running = std::make_shared<BackgroundWork>()] {
    const auto progress = [window, downloading, shown = -1](std::int64_t got,
                                                            std::int64_t total) mutable {
      if (total <= 0) return;
      const int percent = static_cast<int>(got * 100 / total);
      if (percent == shown) return;
      shown = percent;
      const std::string text = downloading + "  " + std::to_string(percent) + " %";
      post_to_window(window, [text](MainWindow& w) {
        if (w.update_banner()) w.update_banner()->set_text(text);
      });
    };
    try {
      install(manifest, progress);
    } catch (const std::exception& e) {
      post_to_window(window, [manifest, error = std::string(e.what())](MainWindow& w) {
        if (w.update_banner()) w.update_banner()->failed(manifest, error);
      });
      return;
    }
    post_to_window(window, [](MainWindow& w) { w.close(); });
  }).detach();
}

void UpdateBanner::failed(const json& manifest, const std::string& error) {
  updating_ = false;
  set_text(window_.tr("upd_downloading"));
  button_->set_enabled(true);
  window_.dialogs().warning(
      &window_, q(window_.tr("upd_fail")),
      q(window_.tr("upd_fail_desc", {{"url", shown_url(manifest)}, {"e", error}})));
}

void _update_banner_place(MainWindow& window, UpdateDriver driver) {
  window.set_update_banner(new UpdateBanner(window, std::move(driver)));
}

}  // namespace zpx::gui
