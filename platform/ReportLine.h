// How the screen saver and the tools report a failure on standard error: one
// line "SUBJECT: TEXT", where the subject is the program (its title or the
// tool's name) and the text says what failed and why.
#pragma once

#include <string>
#include <string_view>

#include "platform/Exception.h"

namespace ssaver {

// Writes "SUBJECT: TEXT" and a line break to standard error in one piece and
// flushes it, so that lines of concurrent writers do not interleave.
void WriteReportLine(std::string_view subject, std::string_view text);

// The text a report shows: the message with "." appended when it is not empty
// and its last byte sorts after "." (bytes compare unsigned).
std::string ReportText(const std::string& message);

// "MESSAGE", or "MESSAGE: REASON" when the error knows why.
std::string MessageWithReason(const Exception& error);

}  // namespace ssaver
