#include "platform/ecf/EcfSaidaPos.h"

#include "platform/escpos/PosPrinter.h"

EcfSaidaPos::EcfSaidaPos(std::shared_ptr<zorbal::escpos::TPosPrinter> impressora)
    : imp_(std::move(impressora)) {}

void EcfSaidaPos::ativa() {
    if (!imp_->Ativo()) imp_->Ativar();
}

void EcfSaidaPos::Linha(const std::string& texto, EcfFormato f) {
    ativa();
    // Text from the fiscal memory is printed as it is: no tag inside it may
    // change the printer's state.
    std::string abre, fecha;
    if (f.centralizado) abre += "<ce>";
    if (f.negrito) {
        abre += "<n>";
        fecha = "</n>" + fecha;
    }
    if (f.expandido) {
        abre += "<e>";
        fecha = "</e>" + fecha;
    }
    if (!abre.empty()) imp_->Imprimir(abre);
    imp_->ImprimirLiteral(texto);
    imp_->ImprimirLinha(fecha);
}

void EcfSaidaPos::Corta(bool parcial) {
    ativa();
    imp_->CortarPapel(parcial);
}

void EcfSaidaPos::PulsoGaveta() {
    ativa();
    imp_->AbrirGaveta(1);
}

void EcfSaidaPos::Descarrega() {
    if (imp_->Ativo()) imp_->Enviar();
}
