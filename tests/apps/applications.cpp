#include "applications.h"

#include <unistd.h>

#include <filesystem>

#include "documents.h"

namespace {

using platform::Json;

std::string fileUrl(const std::string& path) {
  return "file://" + path;
}

// A shell without start-up files and with a prompt the checks know.
std::vector<std::string> shell() {
  return {"/usr/bin/env", "PS1=$ ", "/bin/bash", "--norc", "--noprofile"};
}

std::vector<std::string> withShell(std::vector<std::string> argv) {
  for (std::string& arg : shell()) argv.push_back(std::move(arg));
  return argv;
}

// Firefox: no first-run pages, no updates, no telemetry, no safe-browsing or
// captive-portal checks, and every request that would leave the machine sent
// to a proxy on a closed local port instead.
const char* const kFirefoxPreferences = R"(user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("startup.homepage_welcome_url", "");
user_pref("startup.homepage_welcome_url.additional", "");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("trailhead.firstrun.didSeeAboutWelcome", true);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("datareporting.healthreport.uploadEnabled", false);
user_pref("toolkit.telemetry.enabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.auto", false);
user_pref("app.normandy.enabled", false);
user_pref("extensions.update.enabled", false);
user_pref("extensions.getAddons.cache.enabled", false);
user_pref("extensions.systemAddon.update.enabled", false);
user_pref("browser.safebrowsing.malware.enabled", false);
user_pref("browser.safebrowsing.phishing.enabled", false);
user_pref("browser.safebrowsing.downloads.enabled", false);
user_pref("browser.safebrowsing.provider.google4.updateURL", "");
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("network.dns.disablePrefetch", true);
user_pref("network.prefetch-next", false);
user_pref("network.trr.mode", 5);
user_pref("media.gmp-manager.updateEnabled", false);
user_pref("browser.newtabpage.enabled", false);
user_pref("browser.discovery.enabled", false);
user_pref("extensions.pocket.enabled", false);
user_pref("signon.rememberSignons", false);
user_pref("browser.sessionstore.resume_from_crash", false);
user_pref("network.proxy.type", 1);
user_pref("network.proxy.http", "127.0.0.1");
user_pref("network.proxy.http_port", 9);
user_pref("network.proxy.ssl", "127.0.0.1");
user_pref("network.proxy.ssl_port", 9);
user_pref("network.proxy.socks", "127.0.0.1");
user_pref("network.proxy.socks_port", 9);
user_pref("network.proxy.socks_remote_dns", true);
user_pref("network.proxy.share_proxy_settings", true);
)";

// LibreOffice: no tip of the day, no update check, no word completion that
// would take the keys the checks type.
const char* const kLibreOfficeSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Jobs/Jobs/org.openoffice.Office.Jobs:Job['UpdateCheck']/Arguments"><prop oor:name="AutoCheckEnabled" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/AutoFunction/Completion"><prop oor:name="Enable" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
)";

bool isRoot() {
  return ::geteuid() == 0;
}

std::vector<std::string> gedit(const Workspace& w) {
  return {"/usr/bin/gedit", "--standalone", w.documentPath()};
}

std::vector<std::string> mousepad(const Workspace& w) {
  return {"/usr/bin/mousepad", "--disable-server", w.documentPath()};
}

std::vector<std::string> gnomeTextEditor(const Workspace& w) {
  return {"/usr/bin/gnome-text-editor", "--standalone", w.documentPath()};
}

std::vector<std::string> kate(const Workspace& w) {
  return {"/usr/bin/kate", "--new", w.documentPath()};
}

std::vector<std::string> kwrite(const Workspace& w) {
  return {"/usr/bin/kwrite", w.documentPath()};
}

std::vector<std::string> qt6(const Workspace& w) {
  return {"/usr/bin/python3", APPS_WINDOWS_DIR "/qt6_window.py", "Qt 6 matrix", w.documentPath()};
}

std::vector<std::string> firefox(const Workspace& w) {
  return {"/usr/bin/firefox-esr", "--no-remote",        "--new-instance", "--profile",
          w.profileDir(),         fileUrl(w.pagePath())};
}

std::vector<std::string> chromium(const Workspace& w) {
  std::vector<std::string> argv = {"/usr/bin/chromium",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--password-store=basic",
                                   "--host-resolver-rules=MAP * ~NOTFOUND",
                                   "--user-data-dir=" + w.profileDir()};
  if (isRoot()) argv.push_back("--no-sandbox");
  argv.push_back(fileUrl(w.pagePath()));
  return argv;
}

std::vector<std::string> writer(const Workspace& w) {
  return {"/usr/bin/env",
          "SAL_USE_VCLPLUGIN=gtk3",
          "/usr/bin/soffice",
          "--writer",
          "--norestore",
          "--nologo",
          "-env:UserInstallation=" + fileUrl(w.profileDir()),
          w.writerPath()};
}

std::vector<std::string> gnomeTerminal(const Workspace&) {
  return withShell({"/usr/bin/gnome-terminal", "--wait", "--"});
}

std::vector<std::string> konsole(const Workspace&) {
  return withShell(
      {"/usr/bin/konsole", "--separate", "--nofork", "--hide-menubar", "--hide-tabbar", "-e"});
}

}  // namespace

const std::vector<Application>& applications() {
  static const std::vector<Application> all = {
      {.name = "gedit",
       .display = "gedit",
       .package = "gedit",
       .field = FieldKind::document,
       .argv = gedit,
       .title = "matrix.txt",
       .app = {{"name", "gedit"}},
       .tabsToPassword = 0,
       .tabsToRichEditor = 0},
      {.name = "mousepad",
       .display = "Mousepad",
       .package = "mousepad",
       .field = FieldKind::document,
       .argv = mousepad,
       .title = "matrix.txt",
       .app = {{"name", "mousepad"}},
       .tabsToPassword = 0,
       .tabsToRichEditor = 0},
      {.name = "gnometexteditor",
       .display = "GNOME Text Editor",
       .package = "gnome-text-editor",
       .field = FieldKind::document,
       .argv = gnomeTextEditor,
       .title = "matrix",
       .app = {{"name", "gnome-text-editor"}},
       .tabsToPassword = 0,
       .tabsToRichEditor = 0},
      {.name = "kate",
       .display = "Kate",
       .package = "kate",
       .field = FieldKind::document,
       .argv = kate,
       .title = "matrix.txt",
       .app = {{"name", "kate"}},
       .tabsToPassword = 0,
       .tabsToRichEditor = 0},
      {.name = "kwrite",
       .display = "KWrite",
       .package = "kwrite",
       .field = FieldKind::document,
       .argv = kwrite,
       .title = "matrix.txt",
       .app = {{"name", "kwrite"}},
       .tabsToPassword = 0,
       .tabsToRichEditor = 0},
      {.name = "qt6",
       .display = "Qt 6 window (PyQt6)",
       .package = "python3-pyqt6",
       .field = FieldKind::document,
       .argv = qt6,
       .title = "Qt 6 matrix",
       .app = {{"name", "qt6_window.py"}},
       .tabsToPassword = 1,
       .tabsToRichEditor = 0},
      {.name = "firefox",
       .display = "Firefox ESR",
       .package = "firefox-esr",
       .field = FieldKind::document,
       .argv = firefox,
       .title = "Matrix page",
       .app = {{"name", "Firefox"}},
       .tabsToPassword = 2,
       .tabsToRichEditor = 3},
      {.name = "chromium",
       .display = "Chromium",
       .package = "chromium",
       .field = FieldKind::document,
       .argv = chromium,
       .title = "Matrix page",
       .app = {{"name", "Chromium"}},
       .tabsToPassword = 2,
       .tabsToRichEditor = 3},
      {.name = "writer",
       .display = "LibreOffice Writer",
       .package = "libreoffice-writer",
       .field = FieldKind::document,
       .argv = writer,
       .title = "matrix.fodt",
       .app = {{"name", "libreoffice"}},
       .tabsToPassword = 0,
       .tabsToRichEditor = 0},
      {.name = "gnometerminal",
       .display = "GNOME Terminal",
       .package = "gnome-terminal",
       .field = FieldKind::terminal,
       .argv = gnomeTerminal,
       .title = "",
       .app = {{"name", "gnome-terminal-server"}},
       .tabsToPassword = 0,
       .tabsToRichEditor = 0},
      {.name = "konsole",
       .display = "Konsole",
       .package = "konsole",
       .field = FieldKind::terminalWithoutField,
       .argv = konsole,
       .title = "",
       .app = {{"name", "konsole"}},
       .tabsToPassword = 0,
       .tabsToRichEditor = 0},
  };
  return all;
}

bool prepare(const Application& application, const Workspace& workspace) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::create_directories(workspace.profileDir(), error);
  if (error) return false;
  std::string document;
  for (int number = 1; number <= workspace.fillerParagraphs; ++number) {
    document += fillerParagraph(number) + "\n";
  }
  document += kDocument;
  if (!writeFile(workspace.documentPath(), document) ||
      !writeFile(workspace.pagePath(), matrixPage(workspace.fillerParagraphs)) ||
      !writeFile(workspace.writerPath(), writerDocument(workspace.fillerParagraphs))) {
    return false;
  }
  const std::string name = application.name;
  if (name == "firefox") {
    return writeFile(workspace.profileDir() + "/user.js", kFirefoxPreferences);
  }
  if (name == "writer") {
    fs::create_directories(workspace.profileDir() + "/user", error);
    return !error && writeFile(workspace.profileDir() + "/user/registrymodifications.xcu",
                               kLibreOfficeSettings);
  }
  return true;
}
