/*
 * Checks date-time values held as days since 30 December 1899, with the time of day as the
 * fraction. It covers encoding and decoding, the day of the week, pattern formatting with
 * Portuguese names, parsing of day/month/year text, the clock read through a replaceable system
 * port, and calendar arithmetic.
 */
#include <gtest/gtest.h>

#include "common/DateTime.h"
#include "common/FormatFloat.h"
#include "common/ports/ISistema.h"

namespace {

TEST(TDateTime, DiasDesde1899_12_30) {
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_DOUBLE_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_DOUBLE_EQ(EncodeDate(2000, 1, 1), 36526);
    EXPECT_DOUBLE_EQ(EncodeDateTime(2024, 2, 29, 12, 0, 0), 45351.5);
    // Before day zero the integer part counts days back while the fraction still adds time, so
    // -1.25 is 29 December 1899 at 06:00.
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0), -1.25);
    DataHora x = DecodeDateTime(-1.25);
    EXPECT_EQ(x.dia, 29);
    EXPECT_EQ(x.hora, 6);
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0), EConvertError);
    // Days run from 1 for Sunday to 7 for Saturday, and day zero falls on a Saturday.
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 17)), 1);  // a Sunday
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);
}

TEST(TDateTime, DecodificaArredondandoAoMilissegundo) {
    TDateTime dt = EncodeDateTime(2015, 12, 31, 23, 59, 59, 999);
    DataHora x = DecodeDateTime(dt);
    EXPECT_EQ(x.ano, 2015);
    EXPECT_EQ(x.milissegundo, 999);
    // A hair below midnight is midnight.
    x = DecodeDateTime(EncodeDate(2016, 1, 1) - 1e-10);
    EXPECT_EQ(x.ano, 2016);
    EXPECT_EQ(x.hora, 0);
}

struct CasoFDT {
    const char* padrao;
    const char* esperado;
};

TEST(FormatDateTime, PadroesDoSistema) {
    TDateTime dt = EncodeDateTime(2024, 3, 5, 7, 8, 9, 45);
    // "nn" is the minute, while "mm" is the minute only right after an hour and the month
    // elsewhere. Letters ignore case, single letters drop the leading zero, and quoted text is
    // copied as it stands.
    for (auto c : {CasoFDT{"yyyymmddhhnnss", "20240305070809"},
                   CasoFDT{"ddmmyyhhnnss", "050324070809"},
                   CasoFDT{"dd/mm/yyyy hh:nn:ss", "05/03/2024 07:08:09"},
                   CasoFDT{"dd-mm hh:nn:ss", "05-03 07:08:09"},
                   CasoFDT{"dd-mm hh:mm:ss", "05-03 07:08:09"},
                   CasoFDT{"hh:mm:ss", "07:08:09"},
                   CasoFDT{"hh:nn", "07:08"},
                   CasoFDT{"hh:nn:ss", "07:08:09"},
                   CasoFDT{"dd/mm/yy", "05/03/24"},
                   CasoFDT{"yyyymmdd", "20240305"},
                   CasoFDT{"dd/mm/yyyy", "05/03/2024"},
                   CasoFDT{"dd-mm", "05-03"},
                   CasoFDT{"dd-mm-yyyy", "05-03-2024"},
                   CasoFDT{"ddmmyy", "050324"},
                   CasoFDT{"ddmmyy-hhnnss", "050324-070809"},
                   CasoFDT{"MMYYYY", "032024"},
                   CasoFDT{"d/m/yy h:n:s", "5/3/24 7:8:9"},
                   CasoFDT{"hh:nn:ss.zzz", "07:08:09.045"},
                   CasoFDT{"ddd dddd", "ter terça-feira"},
                   CasoFDT{"mmm mmmm", "mar março"},
                   CasoFDT{"dddddd", "terça-feira, 5 de março de 2024"},
                   CasoFDT{"ddddd", "05/03/2024"},
                   CasoFDT{"c", "05/03/2024 07:08:09"},
                   CasoFDT{"t", "07:08"},
                   CasoFDT{"tt", "07:08:09"},
                   CasoFDT{"\"Dia\" dd", "Dia 05"},
                   CasoFDT{"'hh' hh", "hh 07"},
                   CasoFDT{"h:nn am/pm", "7:08 am"},
                   CasoFDT{"hh:nn AMPM", "07:08 AM"}})
        EXPECT_EQ(FormatDateTime(c.padrao, dt), c.esperado) << c.padrao;
    // AM/PM keeps the case written in the pattern, and half past midnight shows as 12:30. "c"
    // drops the time when it is zero but keeps a time of one second.
    EXPECT_EQ(FormatDateTime("h:nn AM/PM", EncodeTime(0, 30, 0)), "12:30 AM");
    EXPECT_EQ(FormatDateTime("h:nn a/p", EncodeTime(13, 5, 0)), "1:05 p");
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2001, 1, 1)), "01/01/2001");
    EXPECT_EQ(DateTimeToStr(EncodeDateTime(2001, 1, 1, 0, 0, 1)), "01/01/2001 00:00:01");
}

// Only day/month/year order is read, with surrounding spaces ignored. An impossible day, another
// order or trailing text throw EConvertError.
TEST(StrToDate, FormaBrasileira) {
    EXPECT_DOUBLE_EQ(StrToDate("05/03/2024"), EncodeDate(2024, 3, 5));
    EXPECT_DOUBLE_EQ(StrToDate(" 5/3/2024 "), EncodeDate(2024, 3, 5));
    EXPECT_THROW(StrToDate("31/02/2024"), EConvertError);
    EXPECT_THROW(StrToDate("2024-03-05"), EConvertError);
    EXPECT_THROW(StrToDate("05/03/2024x"), EConvertError);
    EXPECT_DOUBLE_EQ(StrToDateTime("05/03/2024 07:08:09"), EncodeDateTime(2024, 3, 5, 7, 8, 9));
    EXPECT_DOUBLE_EQ(StrToDateTime("05/03/2024"), EncodeDate(2024, 3, 5));
    EXPECT_DOUBLE_EQ(StrToTime("07:08"), EncodeTime(7, 8, 0));
    EXPECT_DOUBLE_EQ(StrToTime("7:08:09 PM"), EncodeTime(19, 8, 9));
    EXPECT_THROW(StrToTime("25:00"), EConvertError);
    EXPECT_DOUBLE_EQ(StrToDateDef("x", 7), 7);
    // The compact form is year, month, day, hour, minute and second, each zero-padded; a minute of
    // 60 is refused.
    EXPECT_DOUBLE_EQ(DataHoraDeAnsi("20240305070809"), EncodeDateTime(2024, 3, 5, 7, 8, 9));
    EXPECT_THROW(DataHoraDeAnsi("20240305076009"), EConvertError);
}

// A clock stuck at one instant, installed through DefineSistema so that Now and Date return known
// values.
class RelogioFixo : public ISistema {
  public:
    explicit RelogioFixo(std::chrono::system_clock::time_point t) : t_(t) {}
    std::chrono::system_clock::time_point Agora() const override { return t_; }
    std::chrono::system_clock::time_point t_;
};

TEST(Now, VemDaPortaDoSistema) {
    TDateTime alvo = EncodeDateTime(2030, 6, 15, 10, 20, 30, 400);
    DefineSistema(std::make_shared<RelogioFixo>(ParaTimePoint(alvo)));
    EXPECT_DOUBLE_EQ(Now(), alvo);
    EXPECT_DOUBLE_EQ(Date(), EncodeDate(2030, 6, 15));
    // Two-digit years: the hundred years from 50 before the current one.
    EXPECT_DOUBLE_EQ(StrToDate("01/01/79"), EncodeDate(2079, 1, 1));
    // With the clock in 2030 the window runs from 1980 to 2079, so 79 becomes 2079 and 80 becomes
    // 1980. A date with no year takes 2030.
    EXPECT_DOUBLE_EQ(StrToDate("01/01/80"), EncodeDate(1980, 1, 1));
    EXPECT_DOUBLE_EQ(StrToDate("01/02"), EncodeDate(2030, 2, 1));
    // Undoes the installation above, so the fixed 2030 clock does not carry into the tests that
    // follow.
    DefineSistema(nullptr);
}

TEST(Inc, Aritmetica) {
    TDateTime dt = EncodeDateTime(2024, 1, 31, 23, 30, 0);
    EXPECT_DOUBLE_EQ(IncMinute(dt, 45), EncodeDateTime(2024, 2, 1, 0, 15, 0));
    // Adding a month to 31 January lands on 29 February 2024, the last day of that leap month. One
    // second before day zero is the previous day at 23:59:59.
    EXPECT_DOUBLE_EQ(IncMonth(dt), EncodeDateTime(2024, 2, 29, 23, 30, 0));
    EXPECT_DOUBLE_EQ(IncDay(dt, -31), EncodeDateTime(2023, 12, 31, 23, 30, 0));
    EXPECT_DOUBLE_EQ(IncSecond(EncodeDate(1899, 12, 30), -1), EncodeDateTime(1899, 12, 29, 23, 59, 59));
}

}  // namespace
