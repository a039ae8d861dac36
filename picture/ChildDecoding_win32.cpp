// The decoding child on Windows: the executable itself, started suspended
// with two anonymous pipes as its standard input and output and put in a job
// object that limits its memory and kills it with the job. For each picture
// the parent moves the job's limit of the child's processor (user) time to
// kChildSeconds past what it has used; a child that reached it took too
// long.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "picture/ChildProcess.h"
#include "picture/PictureError.h"
#include "platform/Exception.h"

namespace ssaver::picture_detail {
namespace {

constexpr ULONGLONG kTicksPerSecond = 10'000'000;  // FILETIME's 100 ns
constexpr DWORD kPipeBuffer = 1 << 20;             // a picture's rows in few turns

struct THandle {
  HANDLE value = nullptr;
  THandle() = default;
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  ~THandle() { Close(); }
  void Close() noexcept {
    if (value != nullptr && value != INVALID_HANDLE_VALUE) ::CloseHandle(value);
    value = nullptr;
  }
};

bool ReadAll(HANDLE pipe, void* data, std::size_t size) noexcept {
  auto* bytes = static_cast<std::uint8_t*>(data);
  while (size > 0) {
    DWORD got = 0;
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!::ReadFile(pipe, bytes, ask, &got, nullptr) || got == 0) return false;
    bytes += got;
    size -= got;
  }
  return true;
}

bool WriteAll(HANDLE pipe, const void* data, std::size_t size) noexcept {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    DWORD sent = 0;
    const DWORD give = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!::WriteFile(pipe, bytes, give, &sent, nullptr) || sent == 0) return false;
    bytes += sent;
    size -= sent;
  }
  return true;
}

[[noreturn]] void CannotStart() {
  throw CannotStartDecoder(LastSystemErrorText());
}

// The executable's own path, however long.
std::wstring OwnPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) CannotStart();
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// The pipes that are the child's standard input and output.
class TParentChannel final : public TChildChannel {
 public:
  bool Send(const void* data, std::size_t size) noexcept override {
    return WriteAll(::GetStdHandle(STD_OUTPUT_HANDLE), data, size);
  }
  bool Receive(void* data, std::size_t size) noexcept override {
    return ReadAll(::GetStdHandle(STD_INPUT_HANDLE), data, size);
  }
};

// A crash ends the child at once, with no report or debugger on the screen.
LONG WINAPI EndOnCrash(EXCEPTION_POINTERS* exception) {
  ::TerminateProcess(::GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

class TWindowsChild final : public TChildProcess {
 public:
  TWindowsChild() {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    THandle childInput, childOutput, nul;
    if (!::CreatePipe(&childInput.value, &toChild_.value, &inherited, kPipeBuffer) ||
        !::CreatePipe(&fromChild_.value, &childOutput.value, &inherited, kPipeBuffer) ||
        !::SetHandleInformation(toChild_.value, HANDLE_FLAG_INHERIT, 0) ||
        !::SetHandleInformation(fromChild_.value, HANDLE_FLAG_INHERIT, 0)) {
      CannotStart();
    }
    // The library's own chatter about a broken file is no report of ours.
    nul.value = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                              OPEN_EXISTING, 0, nullptr);
    if (nul.value == INVALID_HANDLE_VALUE) CannotStart();

    job_.value = ::CreateJobObjectW(nullptr, nullptr);
    if (job_.value == nullptr) CannotStart();
    if (!SetLimits(kChildSeconds * kTicksPerSecond)) CannotStart();

    // Only these three handles are inherited: a pipe end that another
    // child, started meanwhile by another thread, held too would keep a
    // crashed child's channel open.
    HANDLE handles[] = {childInput.value, childOutput.value, nul.value};
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<std::uint8_t> attributeSpace(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeSpace.data());
    if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &size)) CannotStart();
    const bool listed =
        ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                    sizeof handles, nullptr, nullptr);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = childInput.value;
    startup.StartupInfo.hStdOutput = childOutput.value;
    startup.StartupInfo.hStdError = nul.value;
    startup.lpAttributeList = attributes;
    const std::wstring path = OwnPath();
    std::wstring commandLine = L"\"" + path + L"\" " + WideArgument();
    PROCESS_INFORMATION process{};
    const bool started =
        listed &&
        ::CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                         CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT,
                         nullptr, nullptr, &startup.StartupInfo, &process);
    ::DeleteProcThreadAttributeList(attributes);
    if (!started) CannotStart();
    process_.value = process.hProcess;
    THandle thread;
    thread.value = process.hThread;
    // In the job before it runs a single instruction.
    if (!::AssignProcessToJobObject(job_.value, process_.value) ||
        ::ResumeThread(thread.value) == static_cast<DWORD>(-1)) {
      const std::string reason = LastSystemErrorText();
      Wait(true);
      throw CannotStartDecoder(reason);
    }
  }

  ~TWindowsChild() override { Wait(true); }

  bool Send(const void* data, std::size_t size) noexcept override {
    return WriteAll(toChild_.value, data, size);
  }
  bool Receive(void* data, std::size_t size) noexcept override {
    return ReadAll(fromChild_.value, data, size);
  }

  void AllowPictureTime() noexcept override {
    FILETIME created, exited, kernel, user;
    if (process_.value != nullptr &&
        ::GetProcessTimes(process_.value, &created, &exited, &kernel, &user)) {
      SetLimits(Ticks(user) + kChildSeconds * kTicksPerSecond);
    }
  }

  TChildEnd Reap() noexcept override {
    Wait(false);
    return outOfTime_ ? TChildEnd::OutOfTime : TChildEnd::Crashed;
  }

 private:
  static ULONGLONG Ticks(const FILETIME& time) noexcept {
    return (ULONGLONG{time.dwHighDateTime} << 32) | time.dwLowDateTime;
  }

  bool SetLimits(ULONGLONG timeTicks) noexcept {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY |
                                              JOB_OBJECT_LIMIT_PROCESS_TIME |
                                              JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    limits.BasicLimitInformation.PerProcessUserTimeLimit.QuadPart =
        static_cast<LONGLONG>(timeTicks);
    limits.ProcessMemoryLimit = static_cast<SIZE_T>(kChildMemory);
    if (!::SetInformationJobObject(job_.value, JobObjectExtendedLimitInformation, &limits,
                                   sizeof limits)) {
      return false;
    }
    timeLimit_ = timeTicks;
    return true;
  }

  static std::wstring WideArgument() {
    const std::string argument = kChildArgument;
    return std::wstring(argument.begin(), argument.end());
  }

  // Closes our ends and waits for the child (killed first when asked),
  // noting whether its user time reached the limit.
  void Wait(bool kill) noexcept {
    toChild_.Close();
    fromChild_.Close();
    if (process_.value == nullptr) return;
    if (kill) ::TerminateProcess(process_.value, 1);
    ::WaitForSingleObject(process_.value, INFINITE);
    FILETIME created, exited, kernel, user;
    if (::GetProcessTimes(process_.value, &created, &exited, &kernel, &user)) {
      outOfTime_ = Ticks(user) >= timeLimit_;
    }
    process_.Close();
    job_.Close();
  }

  THandle toChild_, fromChild_, job_, process_;
  ULONGLONG timeLimit_ = 0;
  bool outOfTime_ = false;
};

}  // namespace

std::unique_ptr<TChildProcess> StartChildProcess() {
  return std::make_unique<TWindowsChild>();
}

std::unique_ptr<TChildChannel> OpenParentChannel() {
  // The job set its limits before the child ran; a crash is to end it
  // quietly, as a signal ends a POSIX child.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  ::SetUnhandledExceptionFilter(EndOnCrash);
  return std::make_unique<TParentChannel>();
}

}  // namespace ssaver::picture_detail
