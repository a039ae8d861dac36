// ssaver-pack bind and add/remove over photo collections, run as a user runs
// them: folders, lists, standard input, names, order, compression, threads.
// Bound shows are read back with ssaver-pack list and extract.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/ArchiveLayout.h"
#include "tests/support/Files.h"
#include "tests/support/Process.h"
#include "tests/toolkit/JpegSamples.h"
#include "tests/tools/pack/BindCollectionFixture.h"

namespace ssaver {
namespace {

using namespace ssaver::testing;
namespace fs = std::filesystem;

// A JPEG picture of width x height; seed makes pictures of one size differ.
std::string Jpeg(int width, int height, int seed = 0,
                 samples::JpegKind kind = samples::JpegKind::Baseline) {
  return samples::EncodeJpeg(samples::MakeTestImage(width, height, static_cast<std::uint8_t>(seed)),
                             kind);
}

std::string BigEndian16(std::size_t v) {
  return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
}

// A picture of noise: like a camera's, its JPEG file hardly deflates.
std::string NoisyJpeg(int width, int height) {
  samples::RgbImage image{width, height,
                          std::vector<std::uint8_t>(std::size_t(width) * height * 3)};
  std::uint32_t state = 12345;
  for (std::uint8_t& v : image.rgb) {
    state = state * 1103515245u + 12345u;
    v = static_cast<std::uint8_t>(state >> 24);
  }
  return samples::EncodeJpeg(image);
}

// jpeg with a comment of size bytes of one letter: a file that deflates well.
std::string WithComment(const std::string& jpeg, std::size_t size) {
  return jpeg.substr(0, 2) + "\xFF\xFE" + BigEndian16(size + 2) + std::string(size, 'a') +
         jpeg.substr(2);
}

TEST_F(BindCollectionTest, FoldersAreWalkedInPathOrderSkippingWhatIsNotAPicture) {
  // Written out of order, with duplicate base names, nested folders, files
  // that are not pictures (one of them named like one) and an empty folder.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"photos/b/beach.jpg", Jpeg(40, 30, 1)},
      {"photos/a/sub/deep.jpg", Jpeg(30, 40, 2)},
      {"photos/a/beach.jpg", Jpeg(40, 30, 3)},
      {"photos/notes.txt", "a shopping list"},
      {"photos/a/fake.jpg", "GIF89a not a jpeg"},
      {"photos/a/beach-2.jpg", Jpeg(20, 20, 4)},
      {"photos/Z.JPG", Jpeg(24, 24, 5, samples::JpegKind::Progressive)},
      {"photos/c/beach.jpg", Jpeg(16, 16, 6, samples::JpegKind::Gray)},
      {"photos/c/empty.jpg", ""}};
  for (const auto& [path, bytes] : files) Write(path, bytes);
  fs::create_directories(folder_.Path() / "photos/empty");

  const Outcome bound = Bind({"--verbose", "photos"});
  EXPECT_NE(bound.err.find("6 pictures (6 JPEG), 0 scaled, 3 skipped (3 other)"), std::string::npos)
      << bound.err;

  // Path bytes order: "Z.JPG" < "a/..." < "b/..." < "c/...". A taken name
  // gets the first free number, also when the numbered name is a picture's own.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Z.JPG", "photos/Z.JPG"},
      {"beach-2.jpg", "photos/a/beach-2.jpg"},
      {"beach.jpg", "photos/a/beach.jpg"},
      {"deep.jpg", "photos/a/sub/deep.jpg"},
      {"beach-3.jpg", "photos/b/beach.jpg"},
      {"beach-4.jpg", "photos/c/beach.jpg"}};
  std::vector<std::string> names;
  for (const auto& e : expected) names.push_back(e.first);
  EXPECT_EQ(Names(), names);
  for (const auto& [name, path] : expected) EXPECT_EQ(Entry(name), Read(path)) << name;

  // A show written into the folder walked: the bind's own temporary file is
  // not a skipped file.
  const Outcome inside =
      Pack({"bind", "--verbose", "--output", "photos/c/show.scr", "--base", "base", "photos/c"});
  EXPECT_EQ(inside.status, 0) << inside.err;
  EXPECT_NE(inside.err.find("1 pictures (1 JPEG), 0 scaled, 1 skipped (1 other)"),
            std::string::npos)
      << inside.err;
}

TEST_F(BindCollectionTest, PicturesNamedDirectlyAreCheckedAndKeepTheirNames) {
  Write("top/beach.jpg", Jpeg(40, 30, 1));
  Write("folder/beach.jpg", Jpeg(40, 30, 2));
  Write("other/beach.jpg", Jpeg(40, 30, 3));
  Write("notes.txt", "not a picture");
  Write("truncated.jpg", Jpeg(40, 30).substr(0, 40));

  // A folder's picture gives way to one named directly, wherever it comes.
  Bind({"folder", "top/beach.jpg"});
  EXPECT_EQ(Names(), (std::vector<std::string>{"beach-2.jpg", "beach.jpg"}));
  EXPECT_EQ(Entry("beach.jpg"), Read("top/beach.jpg"));

  struct Refusal {
    std::vector<std::string> pictures;
    std::string message;
  };
  for (const Refusal& refusal :
       {Refusal{{"top/beach.jpg", "notes.txt"},
                "ssaver-pack: notes.txt is not a picture of a format the binder reads (JPEG, "
                "HEIF, AVIF, PNG, WebP, TIFF)\n"},
        Refusal{
            {"truncated.jpg"},
            "ssaver-pack: Cannot read picture truncated.jpg: JPEG datastream contains no image\n"},
        Refusal{{"top/beach.jpg", "other/beach.jpg"},
                "ssaver-pack: top/beach.jpg and other/beach.jpg would both be named beach.jpg; "
                "only the first could be shown\n"},
        Refusal{{"missing.jpg"},
                "ssaver-pack: Cannot open file missing.jpg: No such file or directory\n"}}) {
    std::vector<std::string> args = {"bind", "--output", "refused.scr", "--base", "base"};
    args.insert(args.end(), refusal.pictures.begin(), refusal.pictures.end());
    const Outcome outcome = Pack(args);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, refusal.message);
    EXPECT_FALSE(fs::exists(folder_.Path() / "refused.scr"));
  }
  // A folder without a single picture binds nothing.
  fs::create_directories(folder_.Path() / "texts");
  Write("texts/a.txt", "text");
  const Outcome none = Pack({"bind", "--output", "refused.scr", "--base", "base", "texts"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "ssaver-pack: No pictures to bind\n");
}

TEST_F(BindCollectionTest, ListsAndStandardInputSupplyPictures) {
  const std::string a = Write("a b.jpg", Jpeg(20, 20, 1));
  const std::string b = Write("dir/b.jpg", Jpeg(20, 20, 2));
  const std::string piped = Jpeg(30, 20, 3);
  Write("list.txt", "dir/b.jpg\n\na b.jpg");
  Write("list.nul", std::string("a b.jpg\0dir\0", 12));

  Bind({"--from-list", "list.txt"});
  EXPECT_EQ(Names(), (std::vector<std::string>{"b.jpg", "a b.jpg"}));
  Bind({"--from-list", "list.nul", "--null"});
  EXPECT_EQ(Names(), (std::vector<std::string>{"a b.jpg", "b.jpg"}));
  // Command-line pictures come first, then the list's.
  Bind({"dir/b.jpg", "--from-list", "-"}, "a b.jpg\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"b.jpg", "a b.jpg"}));

  for (const std::string stdinPath : {"-", "/dev/stdin"}) {
    Bind({"a b.jpg", stdinPath, "--name", "piped.jpg"}, piped);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a b.jpg", "piped.jpg"}));
    EXPECT_EQ(Entry("piped.jpg"), piped);
  }

  struct Mistake {
    std::vector<std::string> args;
    std::string message;
  };
  for (const Mistake& mistake :
       {Mistake{{"-", "--name", "x.jpg", "--from-list", "-"},
                "standard input can be read only once"},
        Mistake{{"a b.jpg", "--name", "x.jpg"},
                "--name names the picture from standard input (-), which is not given"},
        Mistake{{"a b.jpg", "--null"}, "--null applies to --from-list, which is not given"}}) {
    std::vector<std::string> args = {"bind", "--output", "refused.scr", "--base", "base"};
    args.insert(args.end(), mistake.args.begin(), mistake.args.end());
    const Outcome outcome = Pack(args, piped);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find(mistake.message), std::string::npos) << outcome.err;
  }
  // Standard input that is not a picture is refused by its name.
  const Outcome text =
      Pack({"bind", "--output", "refused.scr", "--base", "base", "-", "--name", "x.jpg"}, "text");
  EXPECT_EQ(text.status, 1);
  EXPECT_EQ(text.err,
            "ssaver-pack: standard input is not a picture of a format the binder reads "
            "(JPEG, HEIF, AVIF, PNG, WebP, TIFF)\n");
}

// Lists come from pipes and FIFOs as well as files; a list or a picture on
// standard input past the archive's limits is refused as it is read, before
// it fills the memory.
TEST_F(BindCollectionTest, ListsFromPipesAndInputsPastTheLimits) {
  Write("dir/b.jpg", Jpeg(20, 20, 2));
  const Outcome piped = Run({"bash", "-c",
                             "exec \"$0\" bind --output show.scr --base base --from-list "
                             "<(printf 'dir/b.jpg\\n')",
                             SSAVER_PACK_PATH});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(Names(), (std::vector<std::string>{"b.jpg"}));

  std::string tooMany;
  for (int i = 0; i <= 65535; ++i) tooMany += "p" + std::to_string(i) + ".jpg\n";
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string message;
  } cases[] = {
      {{"--from-list", "-"},
       tooMany,
       "The list on standard input names more than 65535 pictures, the most an archive holds"},
      {{"--from-list", "/dev/zero"}, "", "The list /dev/zero holds a path longer than 4096 bytes"},
      {{"--from-list", "/dev/zero", "--null"},
       "",
       "The list /dev/zero is longer than any list of 65535 pictures"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> args = {"bind", "--output", "refused.scr", "--base", "base"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome outcome = Pack(args, c.input);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "ssaver-pack: " + c.message + "\n");
  }
  // 2 GiB and 2 bytes of a picture (a sparse file): refused before it is read.
  {
    std::ofstream sparse(folder_.Path() / "huge.jpg", std::ios::binary);
    sparse << "\xFF\xD8";
  }
  fs::resize_file(folder_.Path() / "huge.jpg", (std::uintmax_t{1} << 31) + 2);
  const Outcome huge =
      Run({"sh", "-c", "exec \"$0\" bind --output refused.scr --base base - <huge.jpg",
           SSAVER_PACK_PATH});
  EXPECT_EQ(huge.status, 1);
  EXPECT_EQ(huge.err,
            "ssaver-pack: The picture on standard input is larger than the 2 GiB an archive entry "
            "may hold\n");
  EXPECT_FALSE(fs::exists(folder_.Path() / "refused.scr"));
}

// Folders are walked through links, each once; what cannot be reached is
// named and counted apart from the files that are not pictures.
TEST_F(BindCollectionTest, TheFolderWalkFollowsLinksOnceAndNamesWhatItCannotReach) {
  Write("photos/a.jpg", Jpeg(20, 20, 1));
  Write("photos/notes.txt", "not a picture");
  Write("elsewhere/e.jpg", Jpeg(20, 20, 2));
  const fs::path photos = folder_.Path() / "photos";
  fs::create_directory_symlink("../elsewhere", photos / "linked");
  fs::create_directory_symlink(".", photos / "loop");
  fs::create_directory_symlink("../photos", photos / "linked/back");
  fs::create_symlink("gone.jpg", photos / "dangling.jpg");
  // A picture below a path longer than the system takes.
  const std::string level(200, 'd');
  std::vector<int> folders = {::open(photos.c_str(), O_RDONLY | O_DIRECTORY)};
  for (int i = 0; i < 22; ++i) {
    ASSERT_EQ(::mkdirat(folders.back(), level.c_str(), 0755), 0);
    folders.push_back(::openat(folders.back(), level.c_str(), O_RDONLY | O_DIRECTORY));
  }
  const int deep = ::openat(folders.back(), "deep.jpg", O_WRONLY | O_CREAT, 0644);
  const std::string jpeg = Jpeg(20, 20, 3);
  ASSERT_EQ(::write(deep, jpeg.data(), jpeg.size()), static_cast<ssize_t>(jpeg.size()));
  ::close(deep);

  const Outcome bound = Bind({"--verbose", "photos"});
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.jpg", "e.jpg"}));
  EXPECT_NE(bound.err.find("ssaver-pack: cannot reach photos/dangling.jpg: No such file or "
                           "directory\n"),
            std::string::npos)
      << bound.err;
  EXPECT_NE(bound.err.find("File name too long\n"), std::string::npos) << bound.err;
  EXPECT_NE(bound.err.find("2 pictures (2 JPEG), 0 scaled, 1 skipped (1 other), 2 unreachable"),
            std::string::npos)
      << bound.err;

  // The longest path goes first: the scratch folder's removal cannot take it.
  ASSERT_EQ(::unlinkat(folders.back(), "deep.jpg", 0), 0);
  for (std::size_t i = folders.size() - 1; i > 0; --i) {
    ::close(folders[i]);
    ASSERT_EQ(::unlinkat(folders[i - 1], level.c_str(), AT_REMOVEDIR), 0);
  }
  ::close(folders[0]);

  // A folder that cannot be read is named itself, not the folder walked.
  Write("q/deep/locked/x.jpg", Jpeg(20, 20, 4));
  Write("q/y.jpg", Jpeg(20, 20, 5));
  fs::permissions(folder_.Path() / "q/deep/locked", fs::perms::none);
  if (::access((folder_.Path() / "q/deep/locked").c_str(), R_OK) != 0) {  // not as root
    const Outcome locked = Bind({"q"});
    EXPECT_EQ(locked.err, "ssaver-pack: cannot reach q/deep/locked: Permission denied\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"y.jpg"}));
  }
  fs::permissions(folder_.Path() / "q/deep/locked", fs::perms::owner_all);
}

TEST_F(BindCollectionTest, OrderModesSortStablyAndShuffleBySeed) {
  // name, mtime (seconds from now), date taken ("" : none).
  struct Picture {
    std::string name;
    int mtime;
    std::string takenAt;
  };
  const std::vector<Picture> pictures = {{"c.jpg", -100, "2021:05:01 10:00:00"},
                                         {"a.jpg", -300, ""},
                                         {"d.jpg", -200, "2019:12:31 23:59:59"},
                                         {"b.jpg", -200, "2021:05:01 09:59:59"},
                                         {"e.jpg", -400, ""}};
  std::vector<std::string> given;
  const auto now = fs::file_time_type::clock::now();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const Picture& p = pictures[i];
    Write("in/" + p.name, samples::WithExif(Jpeg(16, 16, static_cast<int>(i)), 0, p.takenAt));
    fs::last_write_time(folder_.Path() / "in" / p.name, now + std::chrono::seconds(p.mtime));
    given.push_back("in/" + p.name);
  }
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"", {"c.jpg", "a.jpg", "d.jpg", "b.jpg", "e.jpg"}},
      {"name", {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}},
      // Equal times keep the order given.
      {"mtime", {"e.jpg", "a.jpg", "d.jpg", "b.jpg", "c.jpg"}},
      // Pictures without a date go last, in the order given.
      {"exif-date", {"d.jpg", "b.jpg", "c.jpg", "a.jpg", "e.jpg"}}};
  for (const auto& [order, expected] : cases) {
    SCOPED_TRACE(order);
    std::vector<std::string> args = given;
    if (!order.empty()) args.insert(args.end(), {"--order", order});
    Bind(args);
    EXPECT_EQ(Names(), expected);
  }

  // A seed fixes the shuffle; other seeds give other orders of the same pictures.
  std::set<std::vector<std::string>> orders;
  for (const char* seed : {"7", "7", "8", "9", "10"}) {
    std::vector<std::string> args = given;
    args.insert(args.end(), {"--order", "shuffle", "--seed", seed});
    Bind(args);
    std::vector<std::string> names = Names();
    orders.insert(names);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, cases[1].second);
  }
  EXPECT_GE(orders.size(), 3u);
  std::vector<std::string> again = given;
  again.insert(again.end(), {"--order", "shuffle", "--seed", "7"});
  Bind(again);
  const std::vector<std::string> seven = Names();
  Bind(again);
  EXPECT_EQ(Names(), seven);

  for (const std::vector<std::string>& wrong : {std::vector<std::string>{"--order", "size"},
                                                {"--seed", "1"},
                                                {"--order", "shuffle", "--seed", "-1"},
                                                {"--order", "shuffle", "--seed", "x"}}) {
    std::vector<std::string> args = {"bind", "--output", "refused.scr", "--base", "base", "in"};
    args.insert(args.end(), wrong.begin(), wrong.end());
    EXPECT_EQ(Pack(args).status, 2) << wrong[1];
  }
}

TEST_F(BindCollectionTest, CompressionIsKeptOnlyWhereItSavesOnePercent) {
  const std::string photo = NoisyJpeg(200, 150);
  Write("photo.jpg", photo);
  Write("commented.jpg", WithComment(photo, 4000));
  Bind({"--compress", "photo.jpg", "commented.jpg"});
  EXPECT_EQ(Flags(), (std::vector<std::string>{"--", "-z"}));
  EXPECT_EQ(Entry("photo.jpg"), photo);
  EXPECT_EQ(Entry("commented.jpg"), Read("commented.jpg"));
  // Encrypted entries follow the same rule.
  Write("password", "secret");
  Bind({"--compress", "--encrypt", "--password-file", "password", "photo.jpg", "commented.jpg"});
  EXPECT_EQ(Flags(), (std::vector<std::string>{"e-", "ez"}));
  EXPECT_EQ(Entry("commented.jpg", "show.scr", {"--password-file", "password"}),
            Read("commented.jpg"));
}

TEST_F(BindCollectionTest, AddAndRemoveKeepTheOtherEntriesAsStored) {
  Write("password", "secret");
  Write("a.jpg", NoisyJpeg(200, 150));
  Write("b.jpg", WithComment(Jpeg(30, 20, 2), 3000));
  Write("more/c.jpg", Jpeg(30, 20, 3));
  Write("more/a.jpg", Jpeg(30, 20, 4));
  Bind({"--encrypt", "--compress", "--password-file", "password", "a.jpg", "b.jpg"});
  const std::string original = Read("show.scr");

  // No password is needed to keep encrypted entries; the new ones are plain.
  // The folder's a.jpg gives way to the show's.
  ASSERT_EQ(Pack({"add", "show.scr", "more"}).status, 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.jpg", "b.jpg", "a-2.jpg", "c.jpg"}));
  EXPECT_EQ(Flags(), (std::vector<std::string>{"e-", "ez", "--", "--"}));
  EXPECT_EQ(Entry("b.jpg", "show.scr", {"--password-file", "password"}), Read("b.jpg"));
  EXPECT_EQ(Entry("a-2.jpg"), Read("more/a.jpg"));
  EXPECT_TRUE(fs::status(folder_.Path() / "show.scr").permissions() != fs::perms::none);

  // Removing what was added gives the first show back, byte for byte.
  ASSERT_EQ(Pack({"remove", "show.scr", "a-2.jpg", "c.jpg"}).status, 0);
  EXPECT_EQ(Read("show.scr"), original);

  ASSERT_EQ(Pack({"remove", "show.scr", "a.jpg"}).status, 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"b.jpg"}));
  EXPECT_EQ(Entry("b.jpg", "show.scr", {"--password-file", "password"}), Read("b.jpg"));

  // New entries encrypted under the password given; refusals change nothing.
  ASSERT_EQ(Pack({"add", "show.scr", "a.jpg", "--encrypt", "--password-file", "password"}).status,
            0);
  EXPECT_EQ(Flags(), (std::vector<std::string>{"ez", "e-"}));
  const std::string before = Read("show.scr");
  struct Refusal {
    std::vector<std::string> args;
    std::string message;
  };
  for (const Refusal& refusal :
       {Refusal{{"remove", "show.scr", "b.jpg", "nothing.jpg"},
                "ssaver-pack: show.scr holds no entry named nothing.jpg\n"},
        Refusal{{"add", "show.scr", "a.jpg"},
                "ssaver-pack: a.jpg would be named a.jpg, which the show already holds\n"},
        Refusal{{"add", "show.scr", "b.jpg"},
                "ssaver-pack: b.jpg would be named b.jpg, which the show already holds\n"}}) {
    const Outcome outcome = Pack(refusal.args);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, refusal.message);
    EXPECT_EQ(Read("show.scr"), before);
  }
  Write("not-a-show", "just bytes, no archive");
  const Outcome noShow = Pack({"add", "not-a-show", "a.jpg"});
  EXPECT_EQ(noShow.status, 1);
  EXPECT_EQ(noShow.err,
            "ssaver-pack: Invalid signature in EXE file, cannot extract files from it!: "
            "not-a-show\n");
  EXPECT_EQ(Pack({"remove", "show.scr"}).status, 2);
}

// remove takes names as list shows them, and leaves no show empty; --name is
// a base name.
TEST_F(BindCollectionTest, RemoveTakesListedNamesAndKeepsAPicture) {
  const std::string odd = "tab\there.jpg";
  Write("a.jpg", Jpeg(20, 20, 1));
  Bind({"a.jpg", "-", "--name", odd}, Jpeg(20, 20, 2));
  const std::vector<std::string> listed = Names();
  ASSERT_EQ(listed, (std::vector<std::string>{"a.jpg", "tab\\x09here.jpg"}));
  const std::string before = Read("show.scr");
  // Every entry at once: refused, the show as it was.
  const Outcome all = Pack({"remove", "show.scr", "a.jpg", odd});
  EXPECT_EQ(all.status, 1);
  EXPECT_EQ(all.err,
            "ssaver-pack: Removing every entry would leave show.scr without pictures: a show "
            "needs at least one\n");
  EXPECT_EQ(Read("show.scr"), before);
  const Outcome escaped = Pack({"remove", "show.scr", listed[1]});
  EXPECT_EQ(escaped.status, 0) << escaped.err;
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.jpg"}));
  EXPECT_EQ(Pack({"remove", "show.scr", "a.jpg"}).status, 1);

  for (const std::string name : {"", ".", "..", "a/b.jpg", "..\\b.jpg"}) {
    SCOPED_TRACE(name);
    const Outcome refused =
        Pack({"bind", "--output", "x.scr", "--base", "base", "-", "--name", name}, Jpeg(20, 20, 3));
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("--name takes a base name (no folder, not . or ..)"),
              std::string::npos)
        << refused.err;
  }
}

TEST_F(BindCollectionTest, AddedEntriesMatchTheShowsPassword) {
  Write("password", "secret");
  Write("other", "not the secret");
  Write("a.jpg", Jpeg(30, 20, 1));
  Write("b.jpg", Jpeg(30, 20, 2));
  Write("c.jpg", Jpeg(30, 20, 3));
  Write("d.jpg", Jpeg(30, 20, 4));
  Bind({"--encrypt", "--password-file", "password", "a.jpg"});
  const std::string before = Read("show.scr");

  // The show could never open an entry of another password.
  const Outcome other = Pack({"add", "show.scr", "--encrypt", "--password-file", "other", "b.jpg"});
  EXPECT_EQ(other.status, 1);
  EXPECT_EQ(other.err,
            "ssaver-pack: The password does not open the encrypted entries of show.scr (a.jpg "
            "among them): a show has one password\n");
  EXPECT_EQ(Read("show.scr"), before);

  const Outcome same =
      Pack({"add", "show.scr", "--encrypt", "--password-file", "password", "b.jpg"});
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.err, "");
  // Plain pictures into a show of encrypted ones: added, with a warning; once
  // the show holds a plain entry, no more warnings.
  for (const char* name : {"c.jpg", "d.jpg"}) {
    const bool first = Names().size() == 2;
    const Outcome plain = Pack({"add", "show.scr", name});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err, first ? "ssaver-pack: warning: the entries of show.scr are encrypted, the "
                                 "pictures added are not (--encrypt encrypts them)\n"
                               : "");
  }
  EXPECT_EQ(Flags(), (std::vector<std::string>{"e-", "e-", "--", "--"}));
  EXPECT_EQ(Entry("b.jpg", "show.scr", {"--password-file", "password"}), Read("b.jpg"));
}

// A picture the show could never decode is refused when it is bound, named,
// wherever it comes from and whatever the options.
TEST_F(BindCollectionTest, PicturesLargerThanTheShowDecodesAreRefused) {
  Write("photos/huge.jpg", samples::WithFrameSize(Jpeg(16, 16, 1), 65500, 65500));
  Write("photos/small.jpg", Jpeg(16, 16, 2));
  // 11585 x 11585 is the largest square within 2^27 pixels.
  Write("edge.jpg", samples::WithFrameSize(Jpeg(16, 16, 3), 11585, 11585));
  Write("over.jpg", samples::WithFrameSize(Jpeg(16, 16, 4), 11586, 11585));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"photos"}, {"--fit", "64x48", "photos"}, {"photos/huge.jpg"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    std::vector<std::string> bind = {"bind", "--output", "show.scr", "--base", "base"};
    bind.insert(bind.end(), args.begin(), args.end());
    const Outcome refused = Pack(bind);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "ssaver-pack: photos/huge.jpg is 65500 x 65500 pixels: a show decodes pictures of "
              "at most 134217728 pixels (2^27, about 11585 x 11585)\n");
    EXPECT_FALSE(fs::exists(folder_.Path() / "show.scr"));
  }
  EXPECT_EQ(Pack({"bind", "--output", "show.scr", "--base", "base", "over.jpg"}).status, 1);
  const Outcome edge = Pack({"bind", "--output", "show.scr", "--base", "base", "edge.jpg"});
  EXPECT_EQ(edge.status, 0) << edge.err;
}

TEST_F(BindCollectionTest, ThreadsDoNotChangeTheShow) {
  std::vector<std::string> pictures;
  for (int i = 0; i < 24; ++i) {
    std::string path = "many/p" + std::to_string(i) + ".jpg";
    Write(path, i % 3 == 0 ? WithComment(Jpeg(64, 48, i), 2000) : Jpeg(64 + i, 48, i));
    pictures.push_back(path);
  }
  std::string first;
  for (const char* jobs : {"1", "4", "2"}) {
    SCOPED_TRACE(jobs);
    Bind({"many", "--compress", "--encrypt", "-j", jobs});
    if (first.empty()) {
      first = Read("show.scr");
    } else {
      EXPECT_EQ(Read("show.scr"), first);
    }
  }
  EXPECT_EQ(Names().size(), 24u);
  // A failure part way stops the work and writes nothing.
  Write("many/p20.jpg", "");
  fs::permissions(folder_.Path() / "many/p5.jpg", fs::perms::none);
  if (::access((folder_.Path() / "many/p5.jpg").c_str(), R_OK) != 0) {
    const Outcome failed = Pack({"bind", "--output", "failed.scr", "--base", "base", "many"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("many/p5.jpg"), std::string::npos) << failed.err;
    EXPECT_FALSE(fs::exists(folder_.Path() / "failed.scr"));
  }
}

struct FitCase {
  const char* what;
  std::string jpeg;
  int width, height;  // expected, upright
  bool asStored;      // the entry is the file, byte for byte
};

std::vector<FitCase> FitCases() {
  using samples::JpegKind;
  std::vector<FitCase> cases = {
      {"landscape", Jpeg(200, 100, 1), 64, 32, false},
      {"smaller than the box", Jpeg(40, 30, 2), 40, 30, true},
      {"exactly the box", Jpeg(64, 48, 3), 64, 48, true},
      {"smaller, turned", samples::WithExif(Jpeg(40, 30, 4), 6, ""), 30, 40, false},
      {"progressive", Jpeg(200, 150, 5, JpegKind::Progressive), 64, 48, false},
      {"grayscale", Jpeg(200, 150, 6, JpegKind::Gray), 64, 48, false},
      {"cmyk", Jpeg(200, 150, 7, JpegKind::AdobeCmyk), 64, 48, false},
  };
  // A camera held every way: stored 160x120, tags 5..8 stand it upright.
  for (int tag = 1; tag <= 8; ++tag) {
    cases.push_back({"", samples::WithExif(Jpeg(160, 120, 10 + tag), tag, "2020:01:01 00:00:00"),
                     tag >= 5 ? 36 : 64, 48, false});
  }
  return cases;
}

TEST_F(BindCollectionTest, FitScalesDownTurnsUprightAndKeepsOnlyTheDateTaken) {
  const std::vector<FitCase> cases = FitCases();
  std::vector<std::string> args = {"--fit", "64x48", "--verbose"};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    args.push_back(Write("in/" + std::to_string(i) + ".jpg", cases[i].jpeg));
  }
  const Outcome bound = Bind(args);
  EXPECT_NE(bound.err.find(std::to_string(cases.size()) + " pictures (" +
                           std::to_string(cases.size()) + " JPEG), 12 scaled"),
            std::string::npos)
      << bound.err;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const FitCase& c = cases[i];
    const std::string name = std::to_string(i) + ".jpg";
    SCOPED_TRACE(c.what[0] ? std::string(c.what) : "orientation " + std::to_string(i - 6));
    const std::string entry = Entry(name);
    if (c.asStored) {
      EXPECT_EQ(entry, c.jpeg);
      continue;
    }
    Write("out/" + name, entry);
    // Baseline, the expected size, of its EXIF only the date taken where it
    // had one (no tag turns it again, nothing else travels along).
    const Outcome described =
        Run({"identify", "-format", "%w %h %[interlace] %[EXIF:*]", "out/" + name});
    ASSERT_EQ(described.status, 0) << described.err;
    const bool dated = c.jpeg.find("2020:01:01 00:00:00") != std::string::npos;
    EXPECT_EQ(described.out,
              std::to_string(c.width) + " " + std::to_string(c.height) + " None " +
                  (dated ? "exif:DateTimeOriginal=2020:01:01 00:00:00\nexif:ExifOffset=26\n" : ""));
    EXPECT_EQ(entry.find("Exif") != std::string::npos, dated);
    EXPECT_EQ(entry.substr(0, 2), "\xFF\xD8");
    // Close to ImageMagick's Lanczos resize of the upright source.
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height) + "!";
    ASSERT_EQ(Run({"convert", "in/" + name, "-auto-orient", "-filter", "Lanczos", "-resize", size,
                   "-colorspace", "sRGB", "-type", "TrueColor", "ref.png"})
                  .status,
              0);
    const Outcome psnr = Run({"compare", "-metric", "PSNR", "out/" + name, "ref.png", "null:"});
    EXPECT_GE(std::stod(psnr.err), 35.0) << psnr.err;
  }
}

// Pictures larger than any screen stored at full size: the bind says once,
// after its summary, what fitting them would save; a fitted bind, or one of
// pictures no larger than a screen, says nothing of it.
TEST_F(BindCollectionTest, PicturesLargerThanAnyScreenBringOneHintToFit) {
  const std::string big = NoisyJpeg(4000, 2200);  // 8.8 megapixels, over 3840x2160
  const std::string small = Jpeg(40, 30, 1);
  Write("large/big.jpg", big);
  Write("large/small.jpg", small);
  Write("screen/exact.jpg", Jpeg(3840, 2160, 2));
  const std::string hint =
      " larger than 3840x2160: --fit screen makes the show smaller and "
      "cheaper to run (";

  const Outcome bound = Bind({"--verbose", "large"});
  const std::string said = "ssaver-pack: 1 picture is" + hint;
  const std::size_t summary = bound.err.find("2 pictures (2 JPEG)");
  const std::size_t at = bound.err.find(said);
  ASSERT_NE(summary, std::string::npos) << bound.err;
  ASSERT_NE(at, std::string::npos) << bound.err;
  EXPECT_LT(summary, at);
  EXPECT_EQ(bound.err.find(hint, at + said.size()), std::string::npos) << bound.err;
  // Its numbers: the stored bytes now, and less than a tenth of them fitted
  // (the big picture keeps at most a quarter of its pixels).
  double now = 0;
  double fitted = 0;
  int width = 0;
  int height = 0;
  ASSERT_EQ(
      std::sscanf(bound.err.c_str() + at + said.size(), "%lf MB now, about %lf MB fitted to %dx%d)",
                  &now, &fitted, &width, &height),
      4)
      << bound.err.substr(at);
  EXPECT_NEAR(now, static_cast<double>(big.size() + small.size()) / 1e6, 0.051);
  EXPECT_LT(fitted, now * static_cast<double>(width) * height / (4000.0 * 2200) + 0.1);
  EXPECT_GT(width * height, 0);

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--verbose", "--fit", "1920x1080", "large"},
        std::vector<std::string>{"--verbose", "screen", "large/small.jpg"}}) {
    const Outcome quiet = Bind(args);
    EXPECT_EQ(quiet.err.find(hint), std::string::npos) << quiet.err;
  }
}

// A picture that --fit or --orient keeps is copied without its metadata but
// its date taken; --keep-metadata, or a bind without either, stores the file
// as it is.
TEST_F(BindCollectionTest, KeptPicturesLoseTheirMetadataUnlessAskedToKeepIt) {
  const auto segment = [](char marker, const std::string& payload) {
    return std::string{'\xFF', marker, 0, static_cast<char>(payload.size() + 2)} + payload;
  };
  const std::string plain = Jpeg(40, 30, 1);
  const std::size_t afterJfif = 4 + static_cast<unsigned char>(plain[5]);
  const std::string icc = segment('\xE2', std::string("ICC_PROFILE\0\1\1", 14) + "icc");
  const std::string gps = segment('\xE1', std::string("Exif\0\0", 6) + "GPS 48.8584 N") +
                          segment('\xFE', "shot at home") +
                          segment('\xED', std::string("Photoshop 3.0\0", 14) + "IPTC");
  Write("photo.jpg", plain.substr(0, afterJfif) + gps + icc + plain.substr(afterJfif) +
                         "trailing bytes of a second picture");
  const std::string kept = plain.substr(0, afterJfif) + icc + plain.substr(afterJfif);
  const struct {
    std::vector<std::string> options;
    bool asIs;
  } cases[] = {
      {{"--fit", "64x48"}, false},
      {{"--orient"}, false},
      {{"--fit", "64x48", "--keep-metadata"}, true},
      {{"--orient", "--keep-metadata"}, true},
      {{}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    std::vector<std::string> args = c.options;
    args.push_back("photo.jpg");
    Bind(args);
    EXPECT_EQ(Entry("photo.jpg"), c.asIs ? Read("photo.jpg") : kept);
  }
  // Of a real EXIF block (its orientation and date) the date stays, alone.
  Write("dated.jpg", samples::WithExif(plain, 1, "2021:06:05 10:11:12"));
  Bind({"--fit", "64x48", "dated.jpg"});
  Write("out/dated.jpg", Entry("dated.jpg"));
  EXPECT_EQ(Run({"identify", "-format", "%[EXIF:*]", "out/dated.jpg"}).out,
            "exif:DateTimeOriginal=2021:06:05 10:11:12\nexif:ExifOffset=26\n");
  const Outcome alone =
      Pack({"bind", "--output", "x.scr", "--base", "base", "--keep-metadata", "photo.jpg"});
  EXPECT_EQ(alone.status, 2);
  EXPECT_NE(alone.err.find("--keep-metadata applies to pictures kept by --fit or --orient"),
            std::string::npos)
      << alone.err;
}

TEST_F(BindCollectionTest, OrientTurnsUprightLosslesslyWhereTheSizeAllows) {
  // 64x48 is whole 16x16 blocks: turned without loss. 50x30 is not: its
  // pixels are turned and encoded again at --quality.
  Write("whole.jpg", samples::WithExif(Jpeg(64, 48, 1), 6, ""));
  Write("ragged.jpg", samples::WithExif(Jpeg(50, 30, 2), 8, ""));
  Write("upright.jpg", samples::WithExif(Jpeg(50, 30, 3), 1, ""));
  Bind({"--orient", "--quality", "95", "whole.jpg", "ragged.jpg", "upright.jpg"});
  // Upright already: its data byte for byte, without the EXIF segment.
  EXPECT_EQ(Entry("upright.jpg"), Jpeg(50, 30, 3));
  for (const auto& [name, size, least] :
       {std::tuple{"whole.jpg", "48 64", 50.0}, std::tuple{"ragged.jpg", "30 50", 35.0}}) {
    SCOPED_TRACE(name);
    const std::string entry = Entry(name);
    EXPECT_EQ(entry.find("Exif"), std::string::npos);
    Write(std::string("out-") + name, entry);
    EXPECT_EQ(Run({"identify", "-format", "%w %h", std::string("out-") + name}).out, size);
    ASSERT_EQ(Run({"convert", name, "-auto-orient", "ref.png"}).status, 0);
    const Outcome psnr =
        Run({"compare", "-metric", "PSNR", std::string("out-") + name, "ref.png", "null:"});
    // "inf" when equal.
    EXPECT_TRUE(psnr.err == "inf" || std::stod(psnr.err) >= least) << psnr.err;
  }
}

}  // namespace
}  // namespace ssaver
