// Any text as a number, an amount or a date in the Brazilian forms, the way the terminal
// reads what the cashier types, what config.ini holds and what the stored files keep: no
// reading may crash or hang, and what is read writes back as text that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "common/Currency.h"
#include "common/DateTime.h"
#include "common/FormatFloat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t n) {
    const std::string_view s(reinterpret_cast<const char*>(dados), n);

    double d = 0;
    (void)TryStrToFloat(s, d);
    Currency c;
    if (TryStrToCurr(s, c)) {
        Currency de_novo;
        if (!TryStrToCurr(CurrToStr(c), de_novo) || de_novo.Raw() != c.Raw()) std::abort();
    }
    for (int casas = 0; casas <= 4; ++casas) {
        Currency v;
        if (TryStrToValor(s, v, casas)) {
            int64_t passo = 1;
            for (int k = casas; k < 4; ++k) passo *= 10;
            if (v.Raw() % passo != 0) std::abort();  // never more places than asked
        }
        double x = 0;
        (void)TryStrToValor(s, x, casas);
    }
    int i = 0;
    if (TryStrToInt(s, i) && StrToInt(IntToStr(i)) != i) std::abort();
    long long l = 0;
    if (TryStrToInt64(s, l) && StrToInt64(IntToStr(l)) != l) std::abort();

    TDateTime dt;
    if (TryStrToDate(s, dt)) {
        int a = 0, m = 0, dia = 0;
        DecodeDate(dt, a, m, dia);
        if (m < 1 || m > 12 || dia < 1 || dia > 31) std::abort();
        TDateTime de_novo;
        if (a >= 1000 && a <= 9999 && (!TryStrToDate(DateToStr(dt), de_novo) || de_novo != dt)) std::abort();
    }
    (void)TryStrToTime(s, dt);
    (void)TryStrToDateTime(s, dt);
    try {
        (void)DataDeAnsi(s);
        (void)DataHoraDeAnsi(s);
    } catch (const std::exception&) {
    }
    return 0;
}
