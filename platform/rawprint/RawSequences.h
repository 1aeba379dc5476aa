#pragma once
// Control sequences of the receipt's raw path, by printer brand ("MARCA" of "NCF").
// They go out as their own job through the same 8-bit conversion as the text
// (Windows-1252, the shop's system code page), so they are written here already as
// bytes. Sources: the makers' command references (Epson ESC/POS GS V and ESC p;
// Bematech ESC/Bema ESC w and ESC v n; Daruma ESC m and ESC p) and the sequences
// these terminals have always sent to the older Diebold/Mecaf printers.
#include <string>
#include <string_view>
#include <vector>

namespace zorbal::rawprint::seq {

inline constexpr char kESC = 0x1B;
inline constexpr char kGS = 0x1D;
inline constexpr char kLF = 0x0A;
inline constexpr char kFF = 0x0C;

// Cut (end of receipt).
inline constexpr std::string_view kCorteDaruma{
    "\x1B"
    "m",
    2};  // ESC m
inline constexpr std::string_view kCorteBematech{
    "\x1B"
    "w",
    2};  // ESC w (full cut)
inline constexpr std::string_view kCorteEpson{
    "\x1D"
    "V"
    "\x01",
    3};                                                          // GS V 1 (partial cut)
inline constexpr std::string_view kCorteDiebold{"\x0A\x11", 2};  // LF DC1

// Drawer.
inline constexpr std::string_view kGavetaDaruma{
    "\x1B"
    "p",
    2};  // ESC p (printer-timed pulse)
inline constexpr std::string_view kGavetaBematech{
    "\x1B"
    "v"
    "\xC8",
    3};  // ESC v 200 ms, drawer 1
// ESC 0x80 n: ESC/Bema's second drawer (0x80 is the euro sign of Windows-1252),
// sent to every brand after its own sequence.
inline constexpr std::string_view kGavetaBematech2{"\x1B\x80\xC8", 3};
// ESC p m t1 t2: pin 2, on 0x25 x 2 = 74 ms, off 0xFA x 2 = 500 ms.
inline constexpr std::string_view kGavetaEpson{
    "\x1B"
    "p"
    "\x00"
    "\x25"
    "\xFA",
    5};
inline constexpr std::string_view kGavetaDiebold{
    "\x1B"
    "&"
    "0"
    "\x0C"
    "0",
    5};  // ESC & 0 FF 0

// Small font (AXIOHM receipts start with it): ESC ! 0x01.
inline constexpr std::string_view kFontePequenaAxiohm{"\x1B!\x01", 3};

// The brand's cut sequence; empty for brands without one.
std::string_view SequenciaCorte(std::string_view marca);
// The drawer pulse for the brand: each sequence is sent as its own job, in order.
std::vector<std::string_view> SequenciasGaveta(std::string_view marca);

}  // namespace zorbal::rawprint::seq
