#pragma once
// TPosPrinter: the terminal's ESC/POS receipt printer (the NFC-e and SAT printouts,
// the POSPRINTER receipts, the drawer).
//
// Use:
//   TPosPrinter p;
//   p.SetModelo("EPSON"); p.SetPaginaCodigo("850"); p.SetPorta("COM1"); p.SetColunas(48);
//   p.Ativar();                          // checks the port; sends nothing yet
//   p.ImprimirLinha("</ce><e>MERCADO</e>");
//   p.CortarPapel();
//   p.Desativar();                       // sends what is buffered, releases the port
//
// Every call appends bytes to a buffer; nothing reaches the printer until Enviar()
// (or Desativar()). With ControlePorta on, the port stays open while active; off
// (the default, as the terminal uses it) it is opened for each Enviar and closed
// again, so other programs can share the printer between receipts.
// Text is UTF-8; it is converted to the configured code page. Control characters
// in text (anything below 0x20 but LF, and DEL) are dropped: a product name from
// the back office must never reach the printer as a command. TAB becomes a space.
//
// Tags understood by Imprimir/ImprimirLinha (anything else between < > prints as is):
//   <n> </n>        bold                    <s> </s>   underline
//   <e> </e>        expanded (double width) <a> </a>   double height
//   <i> </i>        inverted (white on black)
//   <c> </c>        condensed (small font: about a third more columns)
//   <ce> centre, <ad> right, <ae> left: the alignment of the line they are on,
//     which ends with the line (ESC/POS aligns whole lines); "</ce>", "</ad>" and
//     "</ae>" are the same tags, so "<ce>TEXT</ce>" and "</ce>TEXT" both centre
//   <zera>          back to plain left-aligned text (the printer is not reset)
//   <linha>         a full-width line of '-'; <linha_dupla> the same with '='
//   <corte>         full cut               <corte_parcial> partial cut
//   <gaveta>        drawer 1 pulse         <gaveta2> drawer 2 pulse
//   <qrcode>data</qrcode>   native QR code (its data is sent as it stands)
// ImprimirLiteral prints a text with no tag interpretation at all.
//
// Errors (bad port, printer unreachable, write failure) raise EPortaPos with a
// message naming the operation and the port.
#include <memory>
#include <string>
#include <string_view>

#include "platform/escpos/CodePage.h"
#include "platform/escpos/Dialeto.h"
#include "platform/escpos/PortaPos.h"

namespace zorbal::escpos {

class TPosPrinter {
  public:
    TPosPrinter();
    ~TPosPrinter();  // sends what is still buffered (errors are swallowed) and closes
    TPosPrinter(const TPosPrinter&) = delete;
    TPosPrinter& operator=(const TPosPrinter&) = delete;

    // --- configuration (changes take effect at the next Ativar) ---
    void SetModelo(TModeloPos m);
    void SetModelo(std::string_view nome);  // "EPSON", "BEMATECH", ...; unknown -> EPSON
    TModeloPos Modelo() const { return modelo_; }
    void SetPaginaCodigo(TPaginaCodigo p) { pagina_ = p; }
    void SetPaginaCodigo(std::string_view nome);  // "850", "UTF8", ...; unknown keeps 850
    TPaginaCodigo PaginaCodigo() const { return pagina_; }
    void SetPorta(std::string porta) { porta_ = std::move(porta); }
    const std::string& Porta() const { return porta_; }
    void SetBaud(int baud) { opcoes_.baud = baud; }
    int Baud() const { return opcoes_.baud; }
    void SetOpcoesPorta(const TOpcoesPorta& o) { opcoes_ = o; }
    const TOpcoesPorta& OpcoesPorta() const { return opcoes_; }
    // Characters per line in the normal font (paper width): 48 on 80 mm, 32 on 58 mm.
    void SetColunas(int c) { colunas_ = c > 0 ? c : 48; }
    int Colunas() const { return colunas_; }
    // Columns in the current font: condensed about 4/3, expanded half.
    int ColunasAtuais() const;
    void SetLinhasEntreCupons(int n) { linhasEntreCupons_ = n < 0 ? 0 : n; }
    int LinhasEntreCupons() const { return linhasEntreCupons_; }
    void SetEspacoEntreLinhas(int dots) { espacoEntreLinhas_ = dots < 0 ? 0 : dots; }
    int EspacoEntreLinhas() const { return espacoEntreLinhas_; }
    void SetControlePorta(bool manterAberta) { controlePorta_ = manterAberta; }
    bool ControlePorta() const { return controlePorta_; }
    void SetQrCorrecao(TQrCorrecao c) { qrCorrecao_ = c; }
    void SetQrModulo(int dots) { qrModulo_ = dots; }
    // Drawer pulse: on and off times in ms (ESC/POS counts them in 2 ms steps).
    void SetTempoGaveta(int ligadoMs, int desligadoMs) {
        gavetaLigado_ = ligadoMs;
        gavetaDesligado_ = desligadoMs;
    }

    // --- life ---
    void Ativar();     // creates (and, with ControlePorta, opens) the port; then Zerar()
    void Desativar();  // Enviar() and release the port
    bool Ativo() const { return ativo_; }

    // --- printing (buffered) ---
    void Zerar();  // ESC @, then code page and line spacing; styles back to plain
    void Imprimir(std::string_view textoComTags);
    void ImprimirLinha(std::string_view textoComTags);  // Imprimir + line end
    void ImprimirLiteral(std::string_view texto);       // no tags
    void PularLinhas(int linhas);
    // Feeds LinhasEntreCupons lines (so the last line clears the cutter), then cuts.
    void CortarPapel(bool parcial = false);
    void AbrirGaveta(int gaveta = 1);
    void ImprimirQRCode(std::string_view dados);
    // CODE128 bar code, centred, no text under it: set C for an even run of digits (the
    // access key of a fiscal document), set B otherwise. The plain-text model prints the data.
    void ImprimirCodBarras128(std::string_view dados);
    // Writes the buffer to the port; raises EPortaPos on failure (the buffer is
    // dropped either way: a half-sent receipt is reprinted from the start, not resumed).
    void Enviar();

    const std::string& Buffer() const { return buffer_; }
    const IDialetoPos& Dialeto() const { return *dialeto_; }

  private:
    struct TEstilo {
        bool negrito = false, sublinhado = false, invertido = false, condensado = false;
        bool larguraDupla = false, alturaDupla = false;
        TAlinhamento alinhamento = TAlinhamento::Esquerda;
    };
    void Texto(std::string_view utf8);
    bool Tag(std::string_view nome, std::string_view resto, size_t& consumido);
    void Aplicar(const TEstilo& novo);
    void AlinharAEsquerdaSePendente();
    void LinhaCheia(char c);

    TModeloPos modelo_ = TModeloPos::EscPosEpson;
    std::unique_ptr<IDialetoPos> dialeto_;
    TPaginaCodigo pagina_ = TPaginaCodigo::Cp850;
    std::string porta_ = "COM1";
    TOpcoesPorta opcoes_;
    int colunas_ = 48;
    int linhasEntreCupons_ = 0;
    int espacoEntreLinhas_ = 0;
    bool controlePorta_ = false;
    TQrCorrecao qrCorrecao_ = TQrCorrecao::M;
    int qrModulo_ = 4;
    int gavetaLigado_ = 50;
    int gavetaDesligado_ = 500;

    bool ativo_ = false;
    std::unique_ptr<IPortaPos> port_;
    std::string buffer_;
    TEstilo estilo_;
    bool inicioDeLinha_ = true;
    bool voltarEsquerda_ = false;
};

}  // namespace zorbal::escpos
