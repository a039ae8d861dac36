// extract: one entry's bytes, decrypted and inflated.
#include "archive/ArchivePassword.h"
#include "archive/PLComp.h"
#include "archive/PLExcept.h"
#include "archive/Pelican.h"
#include "platform/Format.h"
#include "platform/OutputFile.h"
#include "platform/PasswordFile.h"
#include "platform/SecureWipe.h"
#include "platform/Streams.h"
#include "tools/common/ToolCommand.h"
#include "tools/pack/PackTool.h"

namespace ssaver::tools {
namespace {

// Adds the entry's name to the reason of a failure of its data.
void AddEntryName(Exception& error, const std::string& name) {
  // An empty reason becomes just the name, which avoids a dangling ": "; otherwise the name goes
  // in front, as in "beach.jpg: reason".
  error.SetReason(error.Reason().empty() ? name : name + ": " + error.Reason());
}

// Looks the entry up in the catalogue, settles the password, reads the whole entry into memory and
// only then writes it out. A failure on the way is thrown, so reaching the end means success.
int RunExtract(const CommandArguments& arguments) {
  if (arguments.Operands().size() != 2) throw UsageError("extract needs FILE and NAME");
  const std::string& archive = arguments.Operands()[0];
  const std::string& name = arguments.Operands()[1];
  const std::string* output = arguments.Value("output");
  const std::string* passwordFile = arguments.Value("password-file");
  // This comes before the archive or the password file is read, and both count as inputs: an
  // --output that names either one is refused.
  if (output != nullptr) {
    std::vector<std::string> inputs = {archive};
    if (passwordFile != nullptr) inputs.push_back(*passwordFile);
    RefuseOutputOverInput(*output, inputs);
  }
  SecretString passwordFromFile;
  if (passwordFile != nullptr) passwordFromFile = ReadPasswordFile(*passwordFile);

  TExtractFromEXE reader;
  reader.ExeFileName = archive;
  reader.LoadCatalogue();
  std::int32_t index = 0;
  const bool found = reader.FileList().FindEntry(name, index);
  // index means something only when the lookup succeeded, so found has to be tested first. A
  // missing entry counts as not encrypted and so passes the password checks, to be reported below.
  const bool encrypted = found && reader.FileList()[index].IsEncrypted();
  // The password setting is asked only for an encrypted entry, so that a
  // broken setting stops no plain extraction.
  const std::string& password =
      passwordFile != nullptr || !encrypted ? passwordFromFile.str() : ArchivePassword();
  if (password.empty() && encrypted) {
    // The reader would hand out the stored bytes as if they were the entry.
    throw Exception(
        FormatText("%s is encrypted and cannot be extracted with an empty password", name.c_str()));
  }
  std::vector<std::byte> entry;
  try {
    // Thrown inside the try so that the handler below adds the name, as it does for a failure from
    // ReadEntry. The handlers change the exception through a reference and rethrow it with a bare
    // throw, which keeps its type and the new reason.
    if (!found) throw EPLFileEntryNotFound();
    entry = reader.ReadEntry(reader.FileList()[index],
                             [&]() -> const std::string& { return password; });
  } catch (EPLFileEntryNotFound& error) {
    AddEntryName(error, name);
    throw;
  } catch (EZlibError& error) {
    AddEntryName(error, name);
    throw;
  } catch (EReadError& error) {
    AddEntryName(error, name);
    throw;
  }

  // The entry is complete by now, so a wrong password or damaged data that makes ReadEntry throw
  // leaves the output file unopened and standard output without a partial entry.
  if (output != nullptr) {
    TOutputFile out(*output);
    out.Stream().WriteBuffer(entry);
    out.Commit(false);
  } else {
    WriteAllStdout(entry.data(), entry.size());
  }
  return kExitOk;
}

constexpr CommandOption kOptions[] = {{"output", true}, {"password-file", true}};

const ToolCommand kExtractCommand{
    .name = "extract",
    .summary = nullptr,
    .help = R"(extract   Writes the bytes of FILE's entry NAME (decrypted and inflated) to
          standard output, or to OUT with --output. A wrong password fails
          with "Incorrect password for the file entry."; an encrypted entry
          is not extracted with an empty password.

)",
    .options = kOptions,
    .run = RunExtract,
    .usage = "  ssaver-pack extract FILE NAME [--output OUT] [--password-file PWFILE]\n",
    .order = kExtractHelpOrder,
};

// Constructed at program start, after kExtractCommand because it stands below it in the same file;
// keep that order.
const ToolCommandRegistration kRegistration{kExtractCommand};

}  // namespace
}  // namespace ssaver::tools
