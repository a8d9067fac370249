#pragma once
// The files of the label and file logs ("Orvnllog.dat", "Orvnflog.dat"): the
// entry count in decimal and a newline, then each entry between double quotes
// with every byte combined with the scramble byte; no separators, no final
// newline.
#include <string>
#include <string_view>

#include "persist/logs.h"

struct Engine;

// Entries longer than this are not log entries; a file's are dropped.
constexpr size_t kMaxLogEntryBytes = 511;

std::string LogFileImage(const NameLog& list);
// Adds the entries of a log file to the list (AddToList: in file order, after
// those it has, without repeating one). A quote inside an entry, the scramble
// of byte 0xA6, is read back as part of the entry when the bytes after it are
// not the next entry's opening quote. Reading stops quietly where the file is
// damaged: at an entry that does not open with a quote, or one left open at
// the end (dropped).
void ReadLogFileImage(std::string_view image, NameLog& list);

// The logs switched on by `labellog` and `filelog`, from their files.
void LoadLogs(Engine& engine);
// The logs switched on, to their files.
void WriteLogs(Engine& engine);
