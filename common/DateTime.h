#pragma once
// Date-times as the stored data and the old workstations know them.
//
// TDateTime is the classic day count: the integer part is the number of days
// since 1899-12-30, the fraction the time of day (0.5 = noon). For days before
// that origin the integer part is negative and the fraction still counts
// forward from midnight (-1.25 is 1899-12-29 06:00), as the classic type does.
// Decoding rounds to the millisecond.
//
// Patterns of FormatDateTime (letters in either case), under Brazilian settings:
//   d dd        day                  ddd dddd   day name (short/long: "seg", "segunda-feira")
//   ddddd       short date dd/mm/yyyy dddddd    long date ("segunda-feira, 5 de janeiro de 2015")
//   m mm        month, or minutes right after an h/hh token ("hh:mm:ss")
//   mmm mmmm    month name ("jan", "janeiro")
//   yy yyyy     year (any count above 2 is four digits)
//   h hh        hour (12-hour when the pattern has am/pm, a/p or ampm)
//   n nn        minutes              s ss       seconds
//   z zzz       milliseconds         t tt       short/long time (hh:nn, hh:nn:ss)
//   c           short date, then the long time unless it is midnight
//   /  :        date and time separators ("/" and ":")
//   "…" '…'     literal text; any other character is copied
#include <chrono>
#include <string>
#include <string_view>

using TDateTime = double;

struct DataHora {
    int ano = 1899, mes = 12, dia = 30;
    int hora = 0, minuto = 0, segundo = 0, milissegundo = 0;
};

// Building and taking apart. Invalid fields raise EConvertError (FormatFloat.h).
TDateTime EncodeDate(int ano, int mes, int dia);
TDateTime EncodeTime(int hora, int minuto, int segundo, int milissegundo = 0);
TDateTime EncodeDateTime(int ano, int mes, int dia, int hora, int minuto, int segundo, int milissegundo = 0);
bool TryEncodeDate(int ano, int mes, int dia, TDateTime& dt);
bool TryEncodeTime(int hora, int minuto, int segundo, int milissegundo, TDateTime& dt);
DataHora DecodeDateTime(TDateTime dt);
void DecodeDate(TDateTime dt, int& ano, int& mes, int& dia);
void DecodeTime(TDateTime dt, int& hora, int& minuto, int& segundo, int& milissegundo);
TDateTime DateOf(TDateTime dt);  // midnight of the same day
TDateTime TimeOf(TDateTime dt);  // the time of day alone
bool IsLeapYear(int ano);
int DaysInMonth(int ano, int mes);
// 1 = Sunday … 7 = Saturday.
int DayOfWeek(TDateTime dt);
TDateTime IncDay(TDateTime dt, int dias = 1);
TDateTime IncHour(TDateTime dt, long long horas = 1);
TDateTime IncMinute(TDateTime dt, long long minutos = 1);
TDateTime IncSecond(TDateTime dt, long long segundos = 1);
// Same day of a month `meses` later, clamped to that month's last day.
TDateTime IncMonth(TDateTime dt, int meses = 1);

// The workstation's clock, in local time, through the system port (tests fix it there).
TDateTime Now();
TDateTime Date();
TDateTime Time();
// Local time <-> TDateTime.
TDateTime DeTimePoint(std::chrono::system_clock::time_point t);
std::chrono::system_clock::time_point ParaTimePoint(TDateTime dt);

std::string FormatDateTime(std::string_view padrao, TDateTime dt);
std::string DateToStr(TDateTime dt);      // dd/mm/yyyy
std::string TimeToStr(TDateTime dt);      // hh:nn:ss
std::string DateTimeToStr(TDateTime dt);  // "dd/mm/yyyy hh:nn:ss", the time left out at midnight

// Reading the Brazilian forms: "d/m/yyyy" (or "d/m/yy", placed in the hundred
// years from 50 years before the current year; or "d/m": the current year), "h:n[:s[.z]]" with optional
// AM/PM, and a date followed by a time. Blanks around are ignored. Errors raise EConvertError ("'<text>' não
// é uma data válida", "… hora válida", "… data e hora válida").
TDateTime StrToDate(std::string_view s);
TDateTime StrToTime(std::string_view s);
TDateTime StrToDateTime(std::string_view s);
bool TryStrToDate(std::string_view s, TDateTime& dt);
bool TryStrToTime(std::string_view s, TDateTime& dt);
bool TryStrToDateTime(std::string_view s, TDateTime& dt);
TDateTime StrToDateDef(std::string_view s, TDateTime padrao);
TDateTime StrToDateTimeDef(std::string_view s, TDateTime padrao);

// The stored forms: "yyyymmdd" and "yyyymmddhhnnss". Text that does not hold a
// valid date (or date-time) raises EConvertError; extra characters after the
// 8 (or 14) are ignored.
TDateTime DataDeAnsi(std::string_view s);
TDateTime DataHoraDeAnsi(std::string_view s);
