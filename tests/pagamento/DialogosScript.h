#pragma once
// The payment screens' dialogs answered from a script; an empty queue answers as the
// dialog abandoned. Every confirmation asked is recorded with its supervisor flag.
#include <deque>
#include <string>
#include <vector>

#include "frontend/pagamento/core/uPagVndCore.h"

class DialogosScript : public IDialogosPag {
  public:
    std::deque<TCrt> cartoes;
    std::deque<TChq> cheques;
    std::deque<TCliEscolhido> clientes;
    std::deque<std::string> confirmacoes;
    struct Confirmacao {
        Currency saldo, limite;
        bool autorizar;
    };
    std::vector<Confirmacao> confirmadas;
    std::vector<std::vector<std::string>> ajudas;

    TCrt PegaCartao(const std::string&) override { return tira(cartoes, TCrt{}); }
    TChq PegaCheque() override { return tira(cheques, TChq{}); }
    TCliEscolhido PesquisaCliente(const std::string&, const std::string&) override {
        return tira(clientes, TCliEscolhido{});
    }
    std::string ConfirmaCli(const std::string&, const std::string&, const std::string&, Currency saldo,
                            Currency limite, bool autorizar) override {
        confirmadas.push_back({saldo, limite, autorizar});
        return tira(confirmacoes, std::string("N"));
    }
    void Ajuda(const std::vector<std::string>& l) override { ajudas.push_back(l); }

  private:
    template <class T>
    static T tira(std::deque<T>& f, T padrao) {
        if (f.empty()) return padrao;
        T v = f.front();
        f.pop_front();
        return v;
    }
};
