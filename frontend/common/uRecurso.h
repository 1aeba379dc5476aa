#pragma once
// Pictures of the screens, taken by name from the resource bundles beside the
// program (PZORBPDV.rcc, PZORBAL.rcc, ZEVEZUR.rcc in <root>/bin/), which are
// registered once, the first time a picture of theirs is needed.
//
//   JPEG  "ZORBLG01", "ANTIALCO", "BLOQCAIXA"                       PZORBPDV
//   JPEG  "IMG_MOLDURA", "rd_bt_hor", "rd_batida", "rd_Logo",
//         "Rd_Mens", "IMG_MLDOVAL"                                  PZORBAL
//   PNG   "IMG_FOTOCAO"                                             ZEVEZUR
//   PNG   "IMG_MOLDURA", "IMG_MLDOVAL", "IMG_MLDESCU", "rd_bt_hor", "Rd_Mens",
//         "prc2", "rd_batida", "rd_Logo", "exclamac", "cxVazio", "cxUsado",
//         "cxAtual", "logoNFC", "Err_Imp", "Err_Pap", "Err_Net", "Flt_Crg",
//         "logoSAT"                                                 PZORBAL
//   any other name: the program's own compiled-in resources (":/jpg/<name>", ":/png/<name>").
//
// A bundle is looked for in <root>/bin/, then beside the executable, then in
// the build tree (for tests and runs from the build). A picture that cannot be
// found or decoded raises ERecurso to the caller.
#include <QPixmap>
#include <QString>
#include <stdexcept>

class QLabel;

class ERecurso : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Load the picture and assign it; 0.
int CarregaRecursoJPG(const QString& nome, QPixmap& figura);
int CarregaRecursoPNG(const QString& nome, QPixmap& figura);
int CarregaRecursoJPG(const QString& nome, QLabel* figura);
int CarregaRecursoPNG(const QString& nome, QLabel* figura);

// The bundle file a name is taken from ("PZORBAL", ...; empty for the program's own).
QString BundleDoRecurso(const QString& nome, bool png);
