#pragma once
// The ESC/POS vocabulary our printer speaks and our decoder reads back.
//
// Source: Epson "ESC/POS Application Programming Guide" and the public ESC/POS
// command reference (TM-T20/TM-T88 series). Every byte that goes to a printer is
// named here; the dialect files combine them and add their makers' variants.
#include <cstdint>

namespace zorbal::escpos::cmd {

// Control characters (ASCII).
inline constexpr char kNUL = 0x00;
inline constexpr char kLF = 0x0A;   // print and line feed
inline constexpr char kFF = 0x0C;   // form feed
inline constexpr char kCR = 0x0D;   // carriage return (ignored by most ESC/POS printers)
inline constexpr char kSO = 0x0E;   // ESC/Bema, Daruma: double width for one line
inline constexpr char kSI = 0x0F;   // ESC/Bema: condensed on
inline constexpr char kDC2 = 0x12;  // ESC/Bema: condensed off
inline constexpr char kDC4 = 0x14;  // ESC/Bema: double width off
inline constexpr char kDLE = 0x10;
inline constexpr char kEOT = 0x04;
inline constexpr char kESC = 0x1B;
inline constexpr char kFS = 0x1C;
inline constexpr char kGS = 0x1D;

// ESC @ — initialise printer: clears the buffer and returns every mode to its default.
inline constexpr char kInicializar = '@';
// ESC E n — emphasised (bold) on (n=1) / off (n=0).
inline constexpr char kNegrito = 'E';
// ESC - n — underline off (0), 1-dot (1), 2-dot (2).
inline constexpr char kSublinhado = '-';
// ESC ! n — select print mode: bit0 font B, bit3 emphasised, bit4 double height,
// bit5 double width, bit7 underline.
inline constexpr char kModoImpressao = '!';
inline constexpr std::uint8_t kModoFonteB = 0x01;
inline constexpr std::uint8_t kModoNegrito = 0x08;
inline constexpr std::uint8_t kModoAlturaDupla = 0x10;
inline constexpr std::uint8_t kModoLarguraDupla = 0x20;
inline constexpr std::uint8_t kModoSublinhado = 0x80;
// ESC M n — character font A (0, 12x24) / B (1, 9x17): font B is the "condensed" face.
inline constexpr char kFonte = 'M';
// ESC a n — justification left (0), centre (1), right (2).
inline constexpr char kAlinhamento = 'a';
// ESC t n — select character code table (numbers per maker: see the dialects).
inline constexpr char kTabelaCaracteres = 't';
// ESC 2 — default line spacing; ESC 3 n — line spacing n dots.
inline constexpr char kEspacoPadrao = '2';
inline constexpr char kEspacoLinhas = '3';
// ESC d n — print and feed n lines.
inline constexpr char kAvancarLinhas = 'd';
// ESC p m t1 t2 — generate pulse on drawer pin m (0 = pin 2, 1 = pin 5), on for
// t1 x 2 ms and off for t2 x 2 ms.
inline constexpr char kPulsoGaveta = 'p';
inline constexpr std::uint8_t kGavetaPino2 = 0;
inline constexpr std::uint8_t kGavetaPino5 = 1;
inline constexpr int kGavetaUnidadeMs = 2;

// GS ! n — character size: low nibble height multiplier - 1, high nibble width - 1.
inline constexpr char kTamanho = '!';
// GS B n — white/black reverse printing on (1) / off (0).
inline constexpr char kInvertido = 'B';
// GS V m [n] — cut: m 0/48 full, 1/49 partial; m 65/66 feed n dots then full/partial.
inline constexpr char kCorte = 'V';
inline constexpr std::uint8_t kCorteTotal = 0;
inline constexpr std::uint8_t kCorteParcial = 1;
inline constexpr std::uint8_t kCorteTotalASCII = 48;
inline constexpr std::uint8_t kCorteParcialASCII = 49;
inline constexpr std::uint8_t kCorteTotalComAvanco = 65;
inline constexpr std::uint8_t kCorteParcialComAvanco = 66;
// GS r n — transmit status (n=2: drawer kick-out connector).
inline constexpr char kStatus = 'r';

// GS ( k pL pH cn fn ... — 2D symbols; cn 49 is QR Code.
inline constexpr char kSimbolo2D = '(';
inline constexpr char kSimbolo2D_k = 'k';
inline constexpr std::uint8_t kQrCn = 49;
inline constexpr std::uint8_t kQrFnModelo = 65;  // fn 165: select model (n1 49 = model 1, 50 = model 2)
inline constexpr std::uint8_t kQrFnTamanhoModulo = 67;  // fn 167: module size 1..16 dots
inline constexpr std::uint8_t kQrFnCorrecao = 69;       // fn 169: error correction 48..51 = L/M/Q/H
inline constexpr std::uint8_t kQrFnArmazenar = 80;      // fn 180: store data (m = 48)
inline constexpr std::uint8_t kQrFnImprimir = 81;       // fn 181: print stored symbol (m = 48)
inline constexpr std::uint8_t kQrModelo2 = 50;
inline constexpr std::uint8_t kQrCorrecaoL = 48;
inline constexpr std::uint8_t kQrCorrecaoM = 49;
inline constexpr std::uint8_t kQrCorrecaoQ = 50;
inline constexpr std::uint8_t kQrCorrecaoH = 51;
inline constexpr std::uint8_t kQrM = 48;
// Data of fn 180 is limited by pL/pH (len + 3 <= 65535) and by the symbol itself
// (version 40-L holds 2953 bytes); we refuse anything longer than the symbol holds.
inline constexpr int kQrMaxBytes = 2953;

// Bar codes (GS h n height in dots, GS w n module width 1..6, GS H n text position
// 0 none / 2 below, GS k m n d1..dn with m 73 = CODE128; data starts with "{B" or "{C"
// to pick the code set; in set C each byte is a pair of digits 0..99).
inline constexpr char kAlturaCodBarras = 'h';
inline constexpr char kLarguraCodBarras = 'w';
inline constexpr char kPosicaoHri = 'H';
inline constexpr char kCodBarras = 'k';
inline constexpr std::uint8_t kCode128 = 73;

// FS ( C pL pH fn m — character encoding (TM-T88VI and later): fn 48 selects the
// encoding, m 1 = the ESC t table, m 2 = UTF-8.
inline constexpr char kCodificacao = '(';
inline constexpr char kCodificacao_C = 'C';
inline constexpr std::uint8_t kCodFnSelecionar = 48;
inline constexpr std::uint8_t kCodUmByte = 1;
inline constexpr std::uint8_t kCodUtf8 = 2;

// Epson code table numbers (ESC t n).
inline constexpr std::uint8_t kEpsonPC437 = 0;
inline constexpr std::uint8_t kEpsonPC850 = 2;
inline constexpr std::uint8_t kEpsonPC860 = 3;
inline constexpr std::uint8_t kEpsonWPC1252 = 16;
inline constexpr std::uint8_t kEpsonPC852 = 18;

}  // namespace zorbal::escpos::cmd
