// How the main window shows an archive: names that keep a useful width at the window's least
// size in every view, the preview picture (its size, another archive, an MP3's cover), and
// the ratio column for entries without a packed size of their own.
#include <QAction>
#include <QBuffer>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QSplitter>
#include <QTest>
#include <QTreeView>

#include "engine/archive_fixtures.h"
#include "gui/gui_fixtures.h"
#include "support/id3_builder.h"
#include "support/test_support.h"

using namespace velmor;
using namespace velmor::test;

namespace {

// The whole name is measured in the view's font below, so the width checks scale with whatever
// this name is.
const std::string kLongHangul = "작은그림파일.txt";

// Each call makes fresh temporary folders and packs three entries: the long name, a short name and
// a file inside a Hangul-named folder.
std::filesystem::path MakeHangulArchive() {
  const auto src = MakeTempDir("src");
  MakeTree(src, {{kLongHangul, "x"}, {"b.txt", "b"}, {"폴더/안.txt", "in"}});
  const auto archive = MakeTempDir("out") / "hangul.7z";
  Make7z(archive, src);
  return archive;
}

// Scans only the top-level rows of column 0 and returns the first row whose display text matches;
// when nothing matches, the index is invalid, so callers check isValid before using it.
QModelIndex RowOf(const QAbstractItemModel& model, const std::string& caption) {
  for (int row = 0; row < model.rowCount(); ++row) {
    if (model.index(row, 0).data().toString().toStdString() == caption) return model.index(row, 0);
  }
  return {};
}

// Samples the middle pixel of the label's pixmap; with the single-colour pictures these tests use,
// that colour shows which picture is drawn.
QColor CentreOf(const QLabel* label) {
  const QImage image = label->pixmap().toImage();
  return image.pixel(image.width() / 2, image.height() / 2);
}

// Encodes a 40x30 picture of one colour into memory in the given format, such as "PNG"; the bytes
// are then embedded as an MP3 cover.
QByteArray PictureBytes(QColor colour, const char* format) {
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, format);
  return bytes;
}

}  // namespace

// Each resize is followed by processEvents so that the layout has settled before any width is
// read.
TEST_F(MainWindowTest, NamesKeepAUsefulWidthAtTheLeastWindowSizeInEveryView) {
  ShowWindow({MakeHangulArchive().string()});
  window->resize(window->minimumSize());
  QCoreApplication::processEvents();
  // The window must really be at its least size, or the width checks below would test some other
  // size.
  ASSERT_EQ(window->size(), window->minimumSize());

  auto* details = Find<QTreeView>("zip_ListView");
  const QFontMetrics metrics(details->font());
  const int nameWidth = metrics.horizontalAdvance(QString::fromStdString(kLongHangul));
  // The 40 pixels beyond the text width leave room for the icon and the margins, so the whole name
  // shows without eliding.
  EXPECT_GE(details->header()->sectionSize(0), nameWidth + 40) << "room for the icon and the whole name";
  // If the name still does not fit, it is cut in the middle, which keeps its start and extension
  // visible.
  EXPECT_EQ(details->textElideMode(), Qt::ElideMiddle);
  // Wider again: the name column takes the room the others leave.
  window->resize(1400, 700);
  QCoreApplication::processEvents();
  int others = 0;
  // Adds up every column after the name; for example, with a viewport 1380 wide and the others
  // taking 600, the name column must be 780.
  for (int column = 1; column < details->header()->count(); ++column) others += details->header()->sectionSize(column);
  EXPECT_EQ(details->header()->sectionSize(0), details->viewport()->width() - others);

  // Icons and list: each name gets the room it needs (the ".." row's size does not rule).
  window->resize(window->minimumSize());
  auto* icons = Find<QListView>("zip_ListViewIcons");
  // The same check runs in both the list style and the icon style, switched on the same view.
  for (int style : {forms::lvsList, forms::lvsIcons}) {
    window->SetListViewStyle(style);
    QCoreApplication::processEvents();
    const QModelIndex longName = RowOf(*icons->model(), kLongHangul);
    ASSERT_TRUE(longName.isValid());
    const QRect rect = icons->visualRect(longName);
    // The ".." row has the shortest caption; the long name's cell must be wider, so the shortest
    // caption does not set the cell size.
    const QRect parent = icons->visualRect(RowOf(*icons->model(), ".."));
    EXPECT_GT(rect.width(), parent.width()) << style;
    // The bound is the text width, capped at the grid width minus 8 when the view has a valid
    // grid; with no grid, 10000 lifts the cap, so the whole text width is required.
    EXPECT_GE(rect.width(), std::min(QFontMetrics(icons->font()).horizontalAdvance(QString::fromStdString(kLongHangul)),
                                     icons->gridSize().isValid() ? icons->gridSize().width() - 8 : 10000))
        << style;
  }
}

TEST_F(MainWindowTest, PreviewFillsItsPaneAtEverySizeAndBelongsToItsArchive) {
  const auto src = MakeTempDir("src");
  QImage red(40, 30, QImage::Format_RGB32);
  red.fill(Qt::red);
  // The later colour checks depend on this file, so a failed save stops the test here.
  ASSERT_TRUE(red.save(QString::fromStdString((src / "red.png").string())));
  WriteFile(src / "note.txt", "text");
  const auto archive = MakeTempDir("out") / "pictures.7z";
  Make7z(archive, src);
  ShowWindow({archive.string()});
  auto* preview = Find<QLabel>("imgPreview");

  // Hidden by a file without a picture, then shown again by a picture.
  SelectRowByCaption("note.txt");
  // note.txt carries no picture, so the preview pane hides.
  ASSERT_FALSE(preview->isVisible());
  SelectRowByCaption("red.png");
  QCoreApplication::processEvents();
  ASSERT_TRUE(preview->isVisible());
  // An equal size means the picture was scaled to fill the label, not drawn at its own 40x30.
  EXPECT_EQ(preview->pixmap().size(), preview->size());
  EXPECT_EQ(CentreOf(preview), QColor(Qt::red));

  // The pane made taller: the picture is drawn again at the new size.
  auto* splitter = Find<QSplitter>("Splitter1");
  const QList<int> sizes = splitter->sizes();
  // This moves 100 pixels from the first pane to the second and keeps the total, so only the
  // preview pane grows.
  splitter->setSizes({sizes[0] - 100, sizes[1] + 100});
  QCoreApplication::processEvents();
  EXPECT_EQ(preview->pixmap().size(), preview->size());
  EXPECT_EQ(CentreOf(preview), QColor(Qt::red));

  // Another archive: the picture of the first one goes.
  window->LoadArchive(MakeSampleArchive().string());
  EXPECT_FALSE(preview->isVisible());
  // Even though it is hidden, the label must no longer hold the red picture; its pixmap is white.
  EXPECT_EQ(CentreOf(preview), QColor(Qt::white));
}

TEST_F(MainWindowTest, AnMp3ShowsItsEmbeddedCoverOrNoPicture) {
  const auto src = MakeTempDir("src");
  const QByteArray png = PictureBytes(Qt::blue, "PNG");
  // Four header bytes followed by 400 filler bytes form the audio part, and both files share it,
  // so they differ only in the tag.
  const std::string mpegFrames = std::string("\xFF\xFB\x90\x00", 4) + std::string(400, '\x55');
  // The ID3 tag with its APIC cover frame goes before the audio bytes; the cover holds the blue
  // PNG from above.
  WriteFile(src / "song.mp3",
            Id3Tag(3, Id3Frame(3, "APIC", ApicBody("image/png", 3, "cover", png.toStdString()))) + mpegFrames);
  WriteFile(src / "plain.mp3", mpegFrames);
  const auto archive = MakeTempDir("out") / "songs.zip";
  Make7z(archive, src);
  ShowWindow({archive.string()});
  auto* preview = Find<QLabel>("imgPreview");

  SelectRowByCaption("song.mp3");
  QCoreApplication::processEvents();
  EXPECT_TRUE(preview->isVisible());
  EXPECT_EQ(CentreOf(preview), QColor(Qt::blue));

  SelectRowByCaption("plain.mp3");
  EXPECT_FALSE(preview->isVisible()) << "no cover, no picture";
}

TEST_F(MainWindowTest, RatioIsEmptyWhereTheEntryHasNoPackedSizeOfItsOwn) {
  const auto src = MakeTempDir("src");
  MakeTree(src, {{"a.txt", std::string(5000, 'a')}, {"b.txt", "b"}});
  const struct {
    const char* name;
    const char* switches;
    bool ratio;
  } cases[] = {{"solid.7z", "-ms=on", false}, {"t.tar", "", false}, {"t.zip", "", true}};
  for (const auto& c : cases) {
    const auto archive = MakeTempDir("out") / c.name;
    Make7z(archive, src, c.switches);
    // The previous case's window is destroyed first, so each format is shown in a fresh window.
    window.reset();
    ShowWindow({archive.string()});
    const QAbstractItemModel& model = *Find<QTreeView>("zip_ListView")->model();
    for (const char* entry : {"a.txt", "b.txt"}) {
      const QModelIndex row = RowOf(model, entry);
      ASSERT_TRUE(row.isValid()) << c.name << " " << entry;
      // Column 3 holds the ratio and column 1 the size.
      const QString ratio = model.index(row.row(), 3).data().toString();
      EXPECT_EQ(!ratio.isEmpty(), c.ratio) << c.name << " " << entry << " " << ratio.toStdString();
      EXPECT_FALSE(model.index(row.row(), 1).data().toString().isEmpty()) << "the size stays shown";
    }
  }
}
