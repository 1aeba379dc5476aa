#pragma once
// Small conversions and checks used all over the terminal. The SQL text
// conversions assume the Brazilian regional form of displayed amounts
// (decimal comma, thousands point).
#include <string>
#include <string_view>

#include "common/Currency.h"
#include "common/DateTime.h"

// A text value as an SQL string literal: enclosed in single quotes, every single
// quote doubled ("D'Ávila" -> 'D''Ávila'). The one way text is spliced into SQL.
std::string QuotedStr(std::string_view s);

// Displayed amount -> SQL decimal text: "0" + the text with every "," turned
// into "." and every "." removed ("1.234,56" -> "01234.56"; "" -> "0").
std::string ToAnsi(std::string_view s);
// "0" + the text with every "." turned into "," and every "-" removed.
std::string ToAnsiReverse(std::string_view s);
// Money -> SQL decimal text with two decimals ("1234.50", "0.00", "-7.50").
std::string Val2Ansi(Currency v);
// SQL decimal text -> money: points removed, the digits read as a number and
// scaled by the decimals after the first point ("12.34" -> 12.34, "12." -> 12);
// empty or not a number -> 0. More than four decimals round half away from zero.
Currency Ansi2Currency(std::string_view s);
// The date of the first eight characters "yyyymmdd"; EConvertError when not a date.
TDateTime Ansi2Date(std::string_view s);
// Without one leading and one trailing double quote, each removed only when present.
std::string UnquotedStr(std::string_view s);

// Truncation toward zero to `decimais` places, on the value as its decimal
// reading: value x 10^decimais (the factor in single precision) is first brought
// to the nearest multiple of 10^-9 (halves away from zero) so 0.29 x 100 =
// 28.999999999999996 counts as 29; then the fraction is dropped.
// truncar(2.675, 2) = 2.67; truncar(-1.239, 2) = -1.23; truncar(0.29, 2) = 0.29.
double truncar(double valor, int decimais);
// The same on money (exact; four or more decimals leave it unchanged).
Currency truncar(Currency valor, int decimais);

// The characters 0..9 of the text, in order.
std::string SoNumero(std::string_view s);
// Text folded for searching: the accented Latin letters of Portuguese lose their
// accents and every ASCII letter is upper-cased ("Feijão" -> "FEIJAO"); other
// characters are kept as they are.
std::string SemAcento(std::string_view s);
// The same folding as an SQL expression over `coluna`, built of SQLite's own
// replace() and upper() only: an index on it needs nothing registered on the
// connection, and any program writing the table keeps the index right.
std::string SqlSemAcento(std::string_view coluna);

// CPF: 11 digits, or "ddd.ddd.ddd-dd". Never raises; malformed is false, and so
// is a number of all-equal digits ("111.111.111-11"), valid check digits or not.
bool ChkCpf(std::string_view s);
// CNPJ: 14 digits, or "dd.ddd.ddd/dddd-dd". Never raises; malformed and
// all-equal digits are false.
bool ChkCgc(std::string_view s);

// The password routine lives in namespace Funcoes (call it Funcoes::crypt):
// the C library declares a crypt(3) of its own in <unistd.h>.
namespace Funcoes {
// The password routine: character j of the result is password[j] XOR
// key[(j mod key length)], on 8-bit texts. The UTF-8 arguments are taken as
// Windows-1252 and the result comes back as UTF-8 through the same code page;
// result bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// come out as "?", as on the workstations. For 7-bit ASCII password and key the
// routine is its own inverse. An empty key returns the password unchanged.
std::string crypt(std::string_view senha, std::string_view chave);
// With the terminal's key (ChaveSenha()).
std::string crypt(std::string_view senha);
}  // namespace Funcoes

// The four-character key shared with the back office: config.ini, section
// "SISTEMA", key "CHAVE SENHA"; ChaveSenhaPadrao() when missing or empty.
std::string ChaveSenha();
const char* ChaveSenhaPadrao();
// How a typed password is stored in cdusu000.UsuSen: padded with blanks or cut
// to six characters, then crypt with the terminal's key.
std::string SenhaCifrada(std::string_view digitada);

// MD5 (RFC 1321) of the text's bytes as 32 upper-case hexadecimal digits.
std::string MD5Str(std::string_view s);

// True while the key (virtual-key code, Tecla::…) is held down.
bool tbKeyIsDown(int tecla);
// Whole seconds since the last keyboard or mouse input.
long long IdleTime();
// Sets the local clock from "yyyymmddhhnnss" (milliseconds 0). Text that is not
// a date-time raises EConvertError; a refusal of the system is ignored: true.
bool AcertaDataHora(std::string_view dataHora);
// The workstation's IPv4 address as "a.b.c.d": the first non-loopback address of
// the host name, else of the network interfaces, else the host name's loopback
// one; "0.0.0.0" when there is none.
std::string GetIp();
// The program's file version ("1.5.34.0").
std::string VersaoEXE();
