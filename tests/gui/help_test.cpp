// Help: which page is chosen for the interface language, and F1 opening it in the desktop's
// browser (the test stands in for the browser by taking file URLs itself).
#include <QAction>
#include <QDesktopServices>
#include <QObject>
#include <QTest>
#include <QUrl>

#include "app/forms/help_page.h"
#include "common/platform_folders.h"
#include "gui/gui_fixtures.h"
#include "support/test_support.h"

using namespace velmor;
using namespace velmor::test;

namespace {

// Receives what would have gone to the browser.
class TUrlCatcher : public QObject {
  Q_OBJECT
 public:
  TUrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
  ~TUrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  std::vector<std::string> Opened;
 public slots:
  void Open(const QUrl& url) { Opened.push_back(url.toLocalFile().toStdString()); }
};

// Help pages written beside the running program for one test, removed at its end.
class TPagesBesideProgram {
 public:
  explicit TPagesBesideProgram(std::vector<std::string> suffixes) {
    for (const auto& suffix : suffixes) {
      std::filesystem::path page = common::ProgramPath();
      page += suffix;
      WriteFile(page, "<html></html>");
      pages_.push_back(page);
    }
  }
  ~TPagesBesideProgram() {
    for (const auto& page : pages_) std::filesystem::remove(page);
  }
  std::string Path(size_t i) const { return pages_.at(i).string(); }

 private:
  std::vector<std::filesystem::path> pages_;
};

}  // namespace

TEST(HelpPage, ChoosesThePageOfTheInterfaceLanguageAndFallsBack) {
  struct Case {
    std::vector<std::string> present;  // pages beside the program, by suffix
    std::string language;
    std::string expected;  // suffix of the chosen page, "" for none
  };
  const Case cases[] = {
      {{".html", ".en-US.html"}, "ko-KR", ".html"},
      {{".html", ".en-US.html"}, "ko", ".html"},
      {{".html", ".en-US.html"}, "en-US", ".en-US.html"},
      {{".html", ".en-US.html"}, "en_US", ".en-US.html"},
      {{".html", ".en-US.html", ".ja-JP.html"}, "ja-JP", ".ja-JP.html"},
      {{".html", ".en-US.html"}, "ja-JP", ".en-US.html"},  // no Japanese page: English
      {{".html"}, "en-US", ".html"},                        // only Korean installed
      {{".en-US.html"}, "ko-KR", ""},                       // Korean never gets the English page
      {{}, "en-US", ""},
      {{".html", ".en-US.html"}, "", ".en-US.html"},        // no language known: English
      // A code is never a path: it cannot reach a page elsewhere.
      {{".html", ".en-US.html", "./../x.html"}, "/../x", ".en-US.html"},
  };
  for (const Case& c : cases) {
    const auto dir = MakeTempDir("help");
    std::filesystem::create_directories(dir / "bin");
    const auto program = dir / "bin" / "Velmor";
    for (const auto& suffix : c.present) WriteFile(program.string() + suffix, "<html></html>");
    const auto chosen = forms::HelpPagePath(program, c.language);
    EXPECT_EQ(chosen.string(), c.expected.empty() ? "" : program.string() + c.expected) << c.language;
  }
}

TEST_F(MainWindowTest, F1OpensTheHelpPageOfTheInterfaceLanguageInTheBrowser) {
  TUrlCatcher browser;
  auto& main = ShowWindow();
  {
    // Nothing installed: nothing opens.
    QTest::keyClick(&main, Qt::Key_F1);
    EXPECT_TRUE(browser.Opened.empty());
  }
  TPagesBesideProgram pages({".html", ".en-US.html"});
  QTest::keyClick(&main, Qt::Key_F1);
  ASSERT_EQ(browser.Opened, std::vector<std::string>{pages.Path(0)});

  Find<QAction>("mnuLang_en-US")->trigger();
  Find<QAction>("mnuHelp")->trigger();
  ASSERT_EQ(browser.Opened.size(), 2u);
  EXPECT_EQ(browser.Opened.back(), pages.Path(1));
}

#include "help_test.moc"
