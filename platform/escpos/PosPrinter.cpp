#include "platform/escpos/PosPrinter.h"

#include <algorithm>
#include <cctype>

#include "platform/escpos/EscPosCommands.h"

namespace zorbal::escpos {

TPosPrinter::TPosPrinter() : dialeto_(CriarDialeto(modelo_)) {}

TPosPrinter::~TPosPrinter() {
    try {
        Desativar();
    } catch (...) {
        // A destructor cannot report; the caller that cares calls Desativar itself.
    }
}

void TPosPrinter::SetModelo(TModeloPos m) {
    modelo_ = m;
    dialeto_ = CriarDialeto(m);
}

void TPosPrinter::SetModelo(std::string_view nome) { SetModelo(ModeloPorNome(nome)); }

void TPosPrinter::SetPaginaCodigo(std::string_view nome) {
    pagina_ = PaginaPorNome(nome).value_or(TPaginaCodigo::Cp850);
}

int TPosPrinter::ColunasAtuais() const {
    int c = colunas_;
    if (estilo_.condensado) c = c * 4 / 3;  // font B: 64 columns where font A has 48
    if (estilo_.larguraDupla) c /= 2;
    return std::max(c, 1);
}

void TPosPrinter::Ativar() {
    if (ativo_) return;
    auto porta = CriarPorta(porta_, opcoes_);  // raises on a malformed "PORTA"
    if (controlePorta_) porta->Abrir();
    port_ = std::move(porta);
    ativo_ = true;
    buffer_.clear();
    Zerar();
}

void TPosPrinter::Desativar() {
    if (!ativo_) return;
    struct TFim {
        TPosPrinter& p;
        ~TFim() {
            if (p.port_ && p.port_->Aberta()) {
                try {
                    p.port_->Fechar();
                } catch (...) {
                }
            }
            p.port_.reset();
            p.ativo_ = false;
        }
    } fim{*this};
    Enviar();
    if (port_->Aberta()) port_->Fechar();  // raises a CUPS job that did not complete
}

void TPosPrinter::Enviar() {
    if (buffer_.empty()) return;
    if (!ativo_) throw EPortaPos("impressora " + porta_ + " não está ativa");
    std::string dados;
    dados.swap(buffer_);
    try {
        const bool jaAberta = port_->Aberta();
        if (!jaAberta) port_->Abrir();
        port_->Escrever(dados);
        if (!controlePorta_) port_->Fechar();
    } catch (...) {
        if (port_->Aberta()) {
            try {
                port_->Fechar();
            } catch (...) {
            }
        }
        throw;
    }
}

void TPosPrinter::Zerar() {
    buffer_ += dialeto_->Inicializar();
    buffer_ += dialeto_->PaginaCodigo(pagina_);
    if (espacoEntreLinhas_ > 0) buffer_ += dialeto_->EspacoEntreLinhas(espacoEntreLinhas_);
    estilo_ = TEstilo{};
    inicioDeLinha_ = true;
    voltarEsquerda_ = false;
}

void TPosPrinter::AlinharAEsquerdaSePendente() {
    if (!voltarEsquerda_) return;
    voltarEsquerda_ = false;
    TEstilo n = estilo_;
    n.alinhamento = TAlinhamento::Esquerda;
    Aplicar(n);
}

void TPosPrinter::Aplicar(const TEstilo& n) {
    auto& e = estilo_;
    if (n.negrito != e.negrito) buffer_ += dialeto_->Negrito(n.negrito);
    if (n.sublinhado != e.sublinhado) buffer_ += dialeto_->Sublinhado(n.sublinhado);
    if (n.invertido != e.invertido) buffer_ += dialeto_->Invertido(n.invertido);
    if (n.condensado != e.condensado) buffer_ += dialeto_->Condensado(n.condensado);
    if (n.larguraDupla != e.larguraDupla || n.alturaDupla != e.alturaDupla)
        buffer_ += dialeto_->Tamanho(n.larguraDupla, n.alturaDupla);
    if (n.alinhamento != e.alinhamento) buffer_ += dialeto_->Alinhamento(n.alinhamento);
    e = n;
}

void TPosPrinter::Texto(std::string_view utf8) {
    std::string limpo;
    limpo.reserve(utf8.size());
    for (char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if (ch == '\n') {
            if (!limpo.empty()) AlinharAEsquerdaSePendente();
            buffer_ += Codificar(limpo, pagina_);
            limpo.clear();
            buffer_ += dialeto_->FimDeLinha();
            inicioDeLinha_ = true;
            // Alignment belongs to the line: the next one starts left unless it says
            // otherwise. Sent only when that line prints something, so a line that sets
            // its own alignment costs no ESC a 0 first.
            voltarEsquerda_ = estilo_.alinhamento != TAlinhamento::Esquerda;
            continue;
        }
        if (ch == '\t') {
            limpo += ' ';
            continue;
        }
        if (b < 0x20 || b == 0x7F) continue;  // see the header: no commands through text
        limpo += ch;
    }
    if (!limpo.empty()) {
        AlinharAEsquerdaSePendente();
        buffer_ += Codificar(limpo, pagina_);
        inicioDeLinha_ = false;
    }
}

void TPosPrinter::LinhaCheia(char c) {
    Texto(std::string(static_cast<size_t>(ColunasAtuais()), c));
    Texto("\n");
}

bool TPosPrinter::Tag(std::string_view nome, std::string_view resto, size_t& consumido) {
    TEstilo n = estilo_;
    const bool fecha = !nome.empty() && nome.front() == '/';
    const std::string_view base = fecha ? nome.substr(1) : nome;
    if (base == "n")
        n.negrito = !fecha;
    else if (base == "s")
        n.sublinhado = !fecha;
    else if (base == "i")
        n.invertido = !fecha;
    else if (base == "c")
        n.condensado = !fecha;
    else if (base == "e")
        n.larguraDupla = !fecha;
    else if (base == "a")
        n.alturaDupla = !fecha;
    else if (base == "ce" || base == "ad" || base == "ae") {
        n.alinhamento = base == "ce"   ? TAlinhamento::Centro
                        : base == "ad" ? TAlinhamento::Direita
                                       : TAlinhamento::Esquerda;
        voltarEsquerda_ = false;
    } else if (fecha)
        return false;
    else if (nome == "zera") {
        n = TEstilo{};
        voltarEsquerda_ = false;
    } else if (nome == "linha") {
        LinhaCheia('-');
        return true;
    } else if (nome == "linha_dupla") {
        LinhaCheia('=');
        return true;
    } else if (nome == "corte") {
        CortarPapel(false);
        return true;
    } else if (nome == "corte_parcial") {
        CortarPapel(true);
        return true;
    } else if (nome == "gaveta") {
        AbrirGaveta(1);
        return true;
    } else if (nome == "gaveta2") {
        AbrirGaveta(2);
        return true;
    } else if (nome == "qrcode") {
        const auto fim = resto.find("</qrcode>");
        if (fim == std::string_view::npos) return false;
        ImprimirQRCode(resto.substr(0, fim));
        consumido = fim + 9;
        return true;
    } else
        return false;
    Aplicar(n);
    return true;
}

void TPosPrinter::Imprimir(std::string_view t) {
    size_t i = 0;
    size_t inicioTexto = 0;
    while (i < t.size()) {
        if (t[i] != '<') {
            ++i;
            continue;
        }
        const auto fim = t.find('>', i + 1);
        if (fim == std::string_view::npos || fim - i > 16) {
            ++i;
            continue;
        }
        std::string nome(t.substr(i + 1, fim - i - 1));
        for (auto& c : nome) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        Texto(t.substr(inicioTexto, i - inicioTexto));
        size_t consumido = 0;
        if (Tag(nome, t.substr(fim + 1), consumido)) {
            i = fim + 1 + consumido;
            inicioTexto = i;
        } else {
            inicioTexto = i;  // not ours: printed as text
            ++i;
        }
    }
    Texto(t.substr(inicioTexto));
}

void TPosPrinter::ImprimirLinha(std::string_view t) {
    Imprimir(t);
    Texto("\n");
}

void TPosPrinter::ImprimirLiteral(std::string_view t) { Texto(t); }

void TPosPrinter::PularLinhas(int linhas) {
    if (linhas <= 0) return;
    buffer_ += dialeto_->AvancarLinhas(linhas);
    inicioDeLinha_ = true;
}

void TPosPrinter::CortarPapel(bool parcial) {
    if (!inicioDeLinha_) Texto("\n");
    PularLinhas(linhasEntreCupons_);
    buffer_ += dialeto_->Corte(parcial);
}

void TPosPrinter::AbrirGaveta(int gaveta) {
    buffer_ += dialeto_->Gaveta(gaveta == 2 ? 2 : 1, gavetaLigado_, gavetaDesligado_);
}

void TPosPrinter::ImprimirQRCode(std::string_view dados) {
    if (dados.empty()) return;
    if (dados.size() > static_cast<size_t>(cmd::kQrMaxBytes))
        throw EPortaPos("dados do QR Code longos demais (" + std::to_string(dados.size()) + " bytes)");
    if (!inicioDeLinha_) Texto("\n");
    AlinharAEsquerdaSePendente();
    const std::string qr = dialeto_->QRCode(dados, qrCorrecao_, qrModulo_);
    if (qr.empty()) {
        // No native QR on this model: the data itself, so the document stays verifiable.
        ImprimirLiteral(dados);
        Texto("\n");
        return;
    }
    buffer_ += qr;
    inicioDeLinha_ = true;
}

void TPosPrinter::ImprimirCodBarras128(std::string_view dados) {
    if (dados.empty()) return;
    if (!inicioDeLinha_) Texto("\n");
    if (modelo_ == TModeloPos::Texto || dados.size() > 200) {
        ImprimirLiteral(dados);
        Texto("\n");
        return;
    }
    bool digitos = dados.size() % 2 == 0;
    for (char c : dados)
        if (c < '0' || c > '9') digitos = false;
    std::string corpo = digitos ? "{C" : "{B";
    if (digitos)
        for (size_t i = 0; i < dados.size(); i += 2)
            corpo += static_cast<char>((dados[i] - '0') * 10 + (dados[i + 1] - '0'));
    else
        corpo += dados;
    std::string b;
    b += dialeto_->Alinhamento(TAlinhamento::Centro);
    b += {cmd::kGS, cmd::kAlturaCodBarras, static_cast<char>(60)};
    b += {cmd::kGS, cmd::kLarguraCodBarras, static_cast<char>(digitos && dados.size() <= 24 ? 2 : 1)};
    b += {cmd::kGS, cmd::kPosicaoHri, static_cast<char>(0)};
    b += {cmd::kGS, cmd::kCodBarras, static_cast<char>(cmd::kCode128), static_cast<char>(corpo.size())};
    b += corpo;
    b += dialeto_->FimDeLinha();
    b += dialeto_->Alinhamento(TAlinhamento::Esquerda);
    buffer_ += b;
    inicioDeLinha_ = true;
}

}  // namespace zorbal::escpos
