#include "app/gui/update_banner.h"

#include <memory>
#include <thread>

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "ai/tool_process.h"
#include "app/gui/background.h"
#include "app/gui/colour.h"
#include "app/gui/dialogs.h"
#include "app/gui/font.h"
#include "app/gui/guarded.h"
#include "app/gui/palette.h"
#include "app/gui/pill_button.h"
#include "app/gui/qt_text.h"
#include "app/gui/theme.h"
#include "app/update_module.h"
#include "base/json_reader.h"
#include "base/resource_base.h"
#include "base/text.h"
#include "base/text_file.h"
#include "base/value.h"
#include "update/install_report.h"
#include "update/manifest_members.h"
#include "update/new_program.h"
#include "update/package_manager.h"
#include "update/replace_check.h"
#include "update/update_server.h"
#include "update/update_target.h"

namespace zpx::gui {
namespace {

struct FailureText {
  update::Failure failure;
  const char* ko;
  const char* en;
};

constexpr FailureText FAILURE_TEXTS[] = {
    {update::Failure::no_connection, "업데이트 서버에 연결할 수 없습니다",
     "cannot reach the update server"},
    {update::Failure::connection_closed, "받는 도중 연결이 끊겼습니다",
     "the connection closed before the download ended"},
    {update::Failure::timeout, "업데이트 서버가 응답하지 않습니다",
     "the update server did not answer in time"},
    {update::Failure::certificate, "서버 인증서를 확인할 수 없습니다",
     "the server's certificate could not be verified"},
    {update::Failure::http_status, "서버가 오류로 응답했습니다",
     "the server answered with an error"},
    {update::Failure::digest, "받은 패키지가 SHA-256과 맞지 않습니다",
     "the downloaded package does not match its SHA-256"},
    {update::Failure::signature, "패키지 서명이 올바르지 않습니다",
     "the package's signature is not valid"},
    {update::Failure::no_space, "디스크 공간이 부족합니다", "there is no space left on the disk"},
    {update::Failure::not_writable, "프로그램 폴더를 바꿀 수 없습니다",
     "the program folder cannot be replaced"},
    {update::Failure::not_https, "HTTPS 주소가 아닙니다", "the address is not an HTTPS address"},
    {update::Failure::not_zip, "받은 파일이 zip 압축 파일이 아닙니다",
     "the downloaded file is not a ZIP archive"},
    {update::Failure::no_executable, update::MISSING_EXECUTABLE,
     "the downloaded zip holds no program file"},
    {update::Failure::bad_program, "받은 프로그램을 이 시스템에서 실행할 수 없습니다",
     "the downloaded program cannot run on this system"},
    {update::Failure::no_start, "업데이트 스크립트를 시작할 수 없습니다",
     "the update script could not be started"},
};

struct BlockerText {
  update::Blocker::Why why;
  const char* ko;  // after the place
  const char* en;
};

constexpr BlockerText BLOCKER_TEXTS[] = {
    {update::Blocker::Why::unreadable, " — 읽을 수 없습니다", " cannot be read"},
    {update::Blocker::Why::other_owner, " — 다른 사용자의 것입니다", " belongs to another user"},
    {update::Blocker::Why::not_writable, " — 쓸 수 없습니다", " is not writable"},
    {update::Blocker::Why::read_only, " — 읽기 전용입니다", " is read-only"},
    {update::Blocker::Why::bang, " — 경로의 \"!\"를 업데이트 스크립트가 다룰 수 없습니다",
     " holds a \"!\", which the update script cannot handle"},
};

// The check's own request gives up after 15 s without data; a process that has not ended well
// past that is stuck.
constexpr std::chrono::seconds MANIFEST_CHECK_LIMIT{120};

constexpr const char* INSTALL_REPORT_KO = "업데이트를 설치하지 못했습니다: ";
constexpr const char* INSTALL_REPORT_EN = "the update could not be installed: ";

// The address the browser opens and the warning names: the member whenever it is present.
std::string shown_url(const json& manifest) {
  const json* url = member(manifest, "url");
  return url ? display_text(*url) : std::string(update::UPDATE_ZIP_URL);
}

// The last part of an address's path: what the browser saves the download as.
std::string file_name_of(const std::string& url) {
  const std::string path = url.substr(0, url.find_first_of("?#"));
  return path.substr(path.find_last_of('/') + 1);
}

}  // namespace

std::string update_failure_text(std::string_view lang, update::Failure failure,
                                const std::string& detail) {
  std::string text;
  for (const FailureText& row : FAILURE_TEXTS) {
    if (row.failure == failure) text = lang == "en" ? row.en : row.ko;
  }
  return detail.empty() ? text : text + " (" + detail + ")";
}

std::string blocker_line(std::string_view lang, const update::Blocker& blocker) {
  std::string line = path_text(blocker.place);
  for (const BlockerText& row : BLOCKER_TEXTS) {
    if (row.why == blocker.why) line += lang == "en" ? row.en : row.ko;
  }
  return blocker.system.empty() ? line : line + ": " + blocker.system;
}

std::string install_report_text(std::string_view lang, const std::string& why) {
  return (lang == "en" ? INSTALL_REPORT_EN : INSTALL_REPORT_KO) + why;
}

UpdateDriver system_update_driver(const ResourceBase& resources) {
  UpdateDriver d;
  // The program asks in a process of its own, which ends with its answer: the network and TLS
  // code it loads never stays in the window's memory.
  d.check = [] {
    ai::RunSettings settings;
    settings.time_limit = MANIFEST_CHECK_LIMIT;
    const std::optional<ai::ProcessOutput> answer =
        ai::run_process(path_text(executable_path()), {std::string(app::UPDATE_MANIFEST_ARGUMENT)},
                        "", "update check", settings);
    const std::string_view line = answer ? trim(answer->out) : std::string_view();
    return line.empty() ? std::nullopt : parse_json(line);
  };
  d.install = [](const json& manifest,
                 const std::function<void(std::int64_t, std::int64_t)>& progress) {
    if (std::optional<update::UpdateError> refused =
            app::value_of(app::update_module().install(manifest, progress))) {
      throw *refused;
    }
  };
  d.packaged = [resources] { return update::replaces_itself(resources); };
  d.managed = [resources] { return update::package_managed(resources); };
  d.blocked = [] { return update::find_blocker(update::running_program().program_folder); };
  d.install_report = [] {
    return update::take_install_report(update::running_program().temp_folder);
  };
  return d;
}

UpdateDriver no_update_driver() {
  UpdateDriver d;
  d.check = [] { return std::optional<json>(); };
  d.install = [](const json&, const auto&) {};
  d.packaged = [] { return false; };
  d.managed = [] { return false; };
  d.blocked = [] { return std::optional<update::Blocker>(); };
  d.install_report = [] { return std::optional<std::string>(); };
  return d;
}

UpdateBanner::UpdateBanner(BannerHost& host, UpdateDriver driver)
    : RoundedCard(host.bottom(), false, 12, 12, RC.accent_soft, RC.accent),
      host_(host),
      driver_(std::move(driver)) {
  hide();
}

void UpdateBanner::start_check() {
  QPointer<UpdateBanner> banner(this);
  if (const std::optional<std::string> report = driver_.install_report()) {
    post_to(banner, [why = *report](UpdateBanner& b) {
      b.host_.dialogs().warning(b.window(), q(b.text_of("upd_fail")),
                                q(install_report_text(b.host_.ui_lang(), why)));
    });
  }
  // Counted before the thread starts, so that a close meanwhile sees it.
  std::thread([banner, check = driver_.check, running = std::make_shared<BackgroundWork>()] {
    std::optional<json> manifest;
    try {
      manifest = check();
    } catch (const std::exception&) {
      // A failed check looks like no newer version.
    }
    if (!manifest) return;
    post_to(banner, [m = *manifest](UpdateBanner& b) { b.show_update(m); });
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
  offer_ = text_of("upd_new", {{"ver", version ? display_text(*version) : std::string()},
                               {"notes", notes ? display_text(*notes) : std::string()}});
  set_text(offer_);
  row->addWidget(text_, 0, Qt::AlignLeft);
  row->addStretch();
  button_ = (new PillButton(b, q(text_of("upd_btn")), {}, true, RC.accent_soft))->pack(row);
  button_->cmd = guarded([this, manifest] { _start_update(manifest); });
  host_.bottom_layout()->addSpacing(12);
  host_.bottom_layout()->addWidget(this);
  show();
  host_.grow_by(12 + sizeHint().height());
}

void UpdateBanner::set_text(const std::string& text) { text_->setText(q(text)); }

std::string UpdateBanner::text_of(std::string_view k, std::initializer_list<Named> values) const {
  return gui::tr(host_.ui_lang(), k, values);
}

void UpdateBanner::_start_update(const json& manifest) {
  if (updating_) return;
  if (!driver_.packaged()) {
    const std::optional<std::string> deb =
        driver_.managed() ? update::deb_url(manifest) : std::nullopt;
    if (deb) set_text(text_of("upd_apt", {{"file", file_name_of(*deb)}}));
    host_.dialogs().open_url(q(deb ? *deb : shown_url(manifest)));
    return;
  }
  // An attempt that cannot put every file in place must not begin: the address instead.
  if (const std::optional<update::Blocker> why = driver_.blocked()) {
    const std::string line = blocker_line(host_.ui_lang(), *why);
    host_.dialogs().warning(
        window(), q(text_of("upd_fail")),
        q(text_of(
            "upd_fail_desc",
            {{"url", shown_url(manifest)},
             {"e", update_failure_text(host_.ui_lang(), update::Failure::not_writable, line)}})));
    host_.dialogs().open_url(q(shown_url(manifest)));
    return;
  }
  updating_ = true;
  button_->set_pressable(false);
  const std::string downloading = text_of("upd_downloading");
  set_text(downloading);
  // The download and the unpacking go to a worker, so the window keeps drawing and answering.
  QPointer<UpdateBanner> banner(this);
  std::thread([banner, manifest, downloading, install = driver_.install,
               running = std::make_shared<BackgroundWork>()] {
    const auto progress = [banner, downloading, shown = -1](std::int64_t got,
                                                            std::int64_t total) mutable {
      if (total <= 0) return;
      const int percent = static_cast<int>(got * 100 / total);
      if (percent == shown) return;
      shown = percent;
      const std::string text = downloading + "  " + std::to_string(percent) + " %";
      post_to(banner, [text](UpdateBanner& b) { b.set_text(text); });
    };
    try {
      install(manifest, progress);
    } catch (const update::UpdateError& e) {
      post_to(banner, [manifest, failure = e.failure(), detail = e.detail()](UpdateBanner& b) {
        b.failed(manifest, update_failure_text(b.host_.ui_lang(), failure, detail));
      });
      return;
    } catch (const std::exception& e) {
      // A reason without a kind still opens in the window's language; the system's words follow.
      post_to(banner, [manifest, error = std::string(e.what())](UpdateBanner& b) {
        b.failed(manifest, install_report_text(b.host_.ui_lang(), error));
      });
      return;
    }
    post_to(banner, [](UpdateBanner& b) { b.window()->close(); });
  }).detach();
}

void UpdateBanner::failed(const json& manifest, const std::string& error) {
  updating_ = false;
  set_text(offer_);
  button_->set_pressable(true);
  host_.dialogs().warning(
      window(), q(text_of("upd_fail")),
      q(text_of("upd_fail_desc", {{"url", shown_url(manifest)}, {"e", error}})));
}

}  // namespace zpx::gui
