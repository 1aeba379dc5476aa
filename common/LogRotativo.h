#pragma once
// Text logs of a terminal left running for years (back-office calls, scale readings,
// printer failures, the error log). Each is kept to a size: when the file has reached
// its limit it becomes "<name>.1" (dropping the one before) and a new file starts, so
// the newest lines are always at hand and the disk never fills with them.
#include <cstdint>
#include <string>

#include "common/DateTime.h"

inline constexpr std::uintmax_t kLimiteLogPadrao = 8u * 1024 * 1024;

// Appends `texto` (line ends included) to `arquivo`, turning the file over first when
// it already holds `limite` bytes or more. A log that cannot be written is skipped:
// logging never stops the work it records. False when nothing was written.
bool AnexaLog(const std::string& arquivo, const std::string& texto, std::uintmax_t limite = kLimiteLogPadrao);

// Appends "dd-mm hh:nn:ss texto" to logErro.log in the folder `pastaLog` (ending in '/'):
// the one form of the error log, written by the data module and by the fiscal core.
bool GravaLogErro(const std::string& pastaLog, TDateTime agora, const std::string& texto);
