/*
 * Checks that Id3CoverPicture finds the attached picture in ID3 tags of versions 2.2, 2.3 and 2.4,
 * built in memory by the test helpers. It also checks that Id3CoverPictureOfFile does the same
 * with a file on disk. Most tags are followed by the kMpegFrames bytes, so the reader must stop at
 * the tag's end. A second table damages sizes, terminators and the text encoding of one good tag,
 * and expects no picture rather than a read past the data.
 */
#include "app/browser/id3_cover.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/id3_builder.h"
#include "support/test_support.h"

namespace velmor::browser {
namespace {

using test::ApicBody;
using test::Id3Frame;
using test::Id3Tag;

// Passes the string's bytes and length to Id3CoverPicture as unsigned chars, so the string must
// stay alive for the call.
std::optional<std::string> CoverOf(const std::string& bytes) {
  return Id3CoverPicture({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
}

const std::string kMpegFrames = std::string("\xFF\xFB\x90\x00", 4) + std::string(200, '\x55');

TEST(Id3Cover, FindsThePictureOfEachTagVersion) {
  const std::string text = Id3Frame(3, "TIT2", std::string("\0Title", 6));
  const std::string back = ApicBody("image/png", 4, "back", "BACK");
  // Picture type 3 marks the front cover. Its data holds 0xFF 0x00 to show that a 2.3 frame
  // returns those bytes unchanged.
  const std::string front = ApicBody("image/jpeg", 3, "", std::string("FRONT\xFF\x00\x01", 8));
  // A 2.4 frame whose body is unsynchronised (0xFF 0x00 stands for 0xFF) and carries its length.
  std::string unsynchronised;
  // A zero goes after every 0xFF of the body, so the reader must drop each of those zeros to get
  // the four data bytes back.
  for (const char c : ApicBody("image/png", 3, "", std::string("A\xFF\x00Z", 4))) {
    unsynchronised += c;
    if (c == '\xFF') unsynchronised += '\0';
  }
  // The frame is built with flags 0x03, and four extra bytes go in front of the unsynchronised
  // body as its length field.
  const std::string withLength = std::string("\0\0\0\x09", 4) + unsynchronised;
  // 2.2: PIC with a three-letter format instead of the MIME type.
  const std::string pic = std::string("\0PNG\x03", 5) + "desc" + '\0' + "OLD";
  // UTF-16 description: its terminator is two zero bytes.
  const std::string utf16 = std::string("\x01image/png\0\x03\xFF\xFE\x41\x00\x00\x00", 18) + "WIDE";

  struct Case {
    const char* name;
    std::string file;
    std::optional<std::string> expected;
  };
  // In the first case the back cover (type 4) comes first, yet the front cover is returned. When
  // the back cover is the only picture, it is returned.
  const Case cases[] = {
      {"2.3 front cover after another picture",
       Id3Tag(3, text + Id3Frame(3, "APIC", back) + Id3Frame(3, "APIC", front) + std::string(64, '\0')) + kMpegFrames,
       std::string("FRONT\xFF\x00\x01", 8)},
      {"2.3 the only picture, not a front cover", Id3Tag(3, Id3Frame(3, "APIC", back)) + kMpegFrames,
       std::string("BACK")},
      {"2.4 unsynchronised frame with data length",
       Id3Tag(4, Id3Frame(4, "APIC", withLength, 0x03)) + kMpegFrames, std::string("A\xFF\x00Z", 4)},
      {"2.2 PIC", Id3Tag(2, Id3Frame(2, "PIC", pic)) + kMpegFrames, std::string("OLD")},
      {"UTF-16 description", Id3Tag(3, Id3Frame(3, "APIC", utf16)), std::string("WIDE")},
      {"tag without a picture", Id3Tag(3, text) + kMpegFrames, std::nullopt},
      {"no tag at all", kMpegFrames, std::nullopt},
      {"empty file", "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CoverOf(c.file), c.expected) << c.name;
}

TEST(Id3Cover, MalformedTagsGiveNoPictureAndReadNothingOutside) {
  const std::string good = Id3Tag(3, Id3Frame(3, "APIC", ApicBody("image/png", 3, "", "PNG")));
  std::string frameTooLong = good;
  // Byte 17 is the last size byte of the first frame: 10 header bytes, 4 id bytes, then bytes 14
  // to 17 hold the size.
  frameTooLong[10 + 7] = '\x7F';  // the frame claims more bytes than the tag holds
  std::string tagTooLong = good;
  // Byte 9 is the last of the four size bytes in the 10-byte tag header.
  tagTooLong[9] = '\x7F';  // the tag claims more bytes than the file holds
  std::string notSyncSafe = good;
  // Each byte of a sync-safe size may use only its low seven bits, so 0x80 in the tag size is
  // invalid.
  notSyncSafe[8] = '\x80';
  const std::string noDescriptionEnd = Id3Tag(3, Id3Frame(3, "APIC", std::string("\0image/png\0\x03no end", 18)));
  const std::string noMimeEnd = Id3Tag(3, Id3Frame(3, "APIC", std::string("\0image/png", 10)));
  // 7 is outside the text encodings the tag format defines.
  const std::string badEncoding = Id3Tag(3, Id3Frame(3, "APIC", std::string("\x07image/png\0\x03\0X", 14)));
  // The last two inputs cut the good tag inside its 10-byte header, and two bytes before its end.
  for (const std::string& bad : {frameTooLong, tagTooLong, notSyncSafe, noDescriptionEnd, noMimeEnd, badEncoding,
                                 good.substr(0, 9), good.substr(0, good.size() - 2)}) {
    EXPECT_EQ(CoverOf(bad), std::nullopt) << bad.size();
  }
  // The untouched tag still yields its picture, so each failure above comes from its one change.
  EXPECT_EQ(CoverOf(good), std::string("PNG"));
}

TEST(Id3Cover, ReadsTheTagAtTheStartOfAFile) {
  const auto dir = test::MakeTempDir("id3");
  const std::string picture(5000, '\x89');
  // The 5,000-byte picture must come back whole from the file.
  test::WriteFile(dir / "song.mp3", Id3Tag(3, Id3Frame(3, "APIC", ApicBody("image/png", 3, "", picture))) + kMpegFrames);
  test::WriteFile(dir / "plain.mp3", kMpegFrames);
  EXPECT_EQ(Id3CoverPictureOfFile(dir / "song.mp3"), picture);
  EXPECT_EQ(Id3CoverPictureOfFile(dir / "plain.mp3"), std::nullopt);
  // A file that does not exist gives no picture rather than an error.
  EXPECT_EQ(Id3CoverPictureOfFile(dir / "missing.mp3"), std::nullopt);
}

}  // namespace
}  // namespace velmor::browser
