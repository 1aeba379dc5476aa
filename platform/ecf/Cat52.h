#pragma once
// The CAT 52 day file: the fiscal printer's electronic file of one movement day, as São Paulo's
// state invoice programme receives it. Fixed-width text records, one per line (CR LF), numbers
// right-aligned with zeros and without separators (amounts in cents), texts left-aligned with
// spaces, plain ASCII (accents are dropped so every position is one byte).
//
// Records written here, in this order:
//   E01 the printer: serial, brand, model, basic software, terminal number, user's CNPJ, the
//       period's CRZ and dates;
//   E02 the current user: CNPJ, IE, name, address, CRO and GT when recorded, user number;
//   E03 each earlier user, oldest first; E04 the basic software; E06 the currency symbol;
//   E07 each basic-software version the memory recorded (the virtual printer's one);
//   E09 each technical intervention (a user registration and its CRO); E11 the counters
//       and the grand total now;
//   E12 each Z reduction of the day; E13 its partial totals;
//   E14 each fiscal coupon; E15 each of its lines; E16 every other document;
//   E21 each payment of a coupon or non-fiscal voucher;
//   EAD the digital signature of everything above it (AssinaturaEad.h), added by the printer.
// Field positions (1-based) of the two records the fiscal core reads back:
//   E01: type 1-3, serial 4-23, extra memory 24, kind 25-31, brand 32-51, model 52-71,
//        basic software version 72-81, its date and time 82-95, terminal 96-98, CNPJ 99-112,
//        command 113-115, first CRZ 116-121, last CRZ 122-127, first date 128-135,
//        last date 136-143, library version 144-151, layout version 152-166 ("01.00.00");
//   E02: type 1-3, serial 4-23, extra memory 24, model 25-44, CNPJ 45-58, IE 59-72,
//        name 73-112, address 113-232, date 233-240, time 241-246, CRO 247-252,
//        GT 253-270 (cents), user number 271-272.
// Every record from E02 on starts with type 1-3, serial 4-23, extra memory 24, model 25-44.
//   E03: user number 45-46, CNPJ 47-60, IE 61-74, name 75-114, address 115-234,
//        date 235-242, time 243-248, CRO 249-254, GT 255-272 (cents);
//   E04: basic software version 45-54, its date 55-62 and time 63-68;
//   E06: currency symbol 45-48, since date 49-56 and time 57-62;
//   E07: basic software version 45-54, its date 55-62 and time 63-68;
//   E09: CRO 45-50, date 51-58, time 59-64;
//   E11: CRZ 45-50, COO 51-56, CRO 57-62, CCF 63-68, GNF 69-74, CRG 75-80, CDC 81-86,
//        CFC 87-92, GT 93-110 (cents), date 111-118 and time 119-124 of the last reduction.
// Records with nothing to list, not written: E05 (GT encodings: the virtual printer prints
// its GT plainly and the memory holds no encoding), E08 (detail-memory devices: the detail
// lives in the memory's own archive, which has no device serial and was never swapped) and
// E10 (paper detail tapes: none is ever printed, the memory keeps no CFD counter).
//
// A number that does not fit its field (negative, or more digits than the field has) is
// never cut: the file is refused with ErroCampoCAT52 naming the record and the field.
#include <string>
#include <vector>

#include "platform/ecf/EcfDriver.h"
#include "platform/ecf/MemoriaFiscal.h"

namespace ecf {

// The date code of the file name: "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[v - 1].
char CodigoDataCAT52(int v);
// Model code + last five characters of the serial + "." + day, month and year-2000 codes
// ("yyyymmdd" date).
std::string NomeArquivoCAT52(const std::string& codModelo, const std::string& numSerie,
                             const std::string& data);
// The file's text (without its EAD line) for the given reductions of one day and that day's
// documents; throws ErroCampoCAT52 rather than write a number that does not fit.
std::string GeraCAT52(const MemoriaFiscal& mf, const std::vector<const ReducaoMF*>& reducoes,
                      const std::vector<DocumentoMF>& documentos);

// A number that does not fit its field: which record and field, the value and the width.
class ErroCampoCAT52 : public EcfErro {
  public:
    ErroCampoCAT52(std::string registro, std::string campo, long long valor, size_t tamanho);
    std::string Registro, Campo;
    long long Valor;
    size_t Tamanho;
};

// Field helpers (exposed for the tests of the layout).
std::string CampoX(const std::string& texto, size_t n);  // text, left, spaces, ASCII
// Number, right, zeros; throws ErroCampoCAT52 (no record or field named) when the value is
// negative or has more than n digits.
std::string CampoN(long long valor, size_t n);
std::string SoDigitos(const std::string& s);

// One record being written: fields in layout order, each with its name for the error.
class Registro {
  public:
    Registro(std::string& saida, std::string tipo);
    Registro& X(const char* campo, const std::string& texto, size_t n);
    Registro& N(const char* campo, long long valor, size_t n);
    void Fim();  // appends the line and its CR LF

  private:
    std::string& saida_;
    std::string tipo_, linha_;
};

}  // namespace ecf
