#pragma once
// The operator port for tests: records every status text and answers key polls
// from a script. Install it with DefineOperador(); it never sleeps.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/ports/IOperador.h"

class OperadorScript : public IOperador {
  public:
    std::vector<std::string> textos;  // every Status() in order
    int errosMostrados = 0;
    int bombeios = 0;  // ProcessMessages calls
    int esperas = 0;   // Espera calls
    // Escape reads as held down from this poll on (1 = the first poll); 0 = never.
    int escapeAposConsultas = 1;
    int consultasEscape = 0;
    // Optional hook run on every ProcessMessages (to act "while the screen pumps").
    std::function<void()> aoBombear;

    void Status(const std::string& t) override { textos.push_back(t); }
    void MostraErro() override { ++errosMostrados; }
    void ProcessMessages() override {
        ++bombeios;
        if (aoBombear) aoBombear();
    }
    bool KeyIsDown(int tecla) override {
        if (tecla != Tecla::Escape) return false;
        ++consultasEscape;
        return escapeAposConsultas > 0 && consultasEscape >= escapeAposConsultas;
    }
    void Espera(int) override { ++esperas; }

    // Answers of the value prompts, taken from the front in order; an empty
    // queue answers as Escape (0). Every prompt shown is recorded in `prompts`:
    // "QUANT.:<decimals>", "TOTAL :", or the price prompt's "<caption>|<label>".
    std::deque<double> quantidades;
    std::deque<Currency> totais;
    std::deque<Currency> precos;
    std::vector<std::string> prompts;

    double TfQuant(int decimais) override {
        prompts.push_back("QUANT.:" + std::to_string(decimais));
        return tira(quantidades, 0.0);
    }
    Currency TFTotal() override {
        prompts.push_back("TOTAL :");
        return tira(totais, Currency());
    }
    Currency TFPegVnd(const std::string& titulo, const std::string& rotulo) override {
        prompts.push_back(titulo + "|" + rotulo);
        return tira(precos, Currency());
    }

  private:
    template <class T>
    static T tira(std::deque<T>& fila, T padrao) {
        if (fila.empty()) return padrao;
        T v = fila.front();
        fila.pop_front();
        return v;
    }

  public:
    // Message boxes shown, in order: "line1|line2" (the yes/no box: "title|line1|line2");
    // self-closing notices apart. Yes/no boxes (TFMessageFec, TFMessageSan) take
    // their answers from the front of `simNao`; an empty queue answers "N".
    std::vector<std::string> mensagens;
    std::vector<std::string> avisos;
    std::deque<bool> simNao;

    void TfMessQPara(const std::string& l1, const std::string& l2) override {
        mensagens.push_back(l1 + "|" + l2);
    }
    void TfMessQParaTempo(const std::string& l1, const std::string& l2, int) override {
        mensagens.push_back(l1 + "|" + l2);
    }
    bool TFMessageFec(const std::string& t, const std::string& l1, const std::string& l2) override {
        mensagens.push_back(t + "|" + l1 + "|" + l2);
        return tira(simNao, false);
    }
    void TfMessNPara(const std::string& l1, const std::string& l2, int) override {
        avisos.push_back(l1 + "|" + l2);
    }
    bool TFMessageSan(const std::string& t, const std::string& m, const std::string& r,
                      const std::string& d) override {
        mensagens.push_back(t + "|" + m + "|" + r + "|" + d);
        return tira(simNao, false);
    }

    // Answers of the other dialogs, from the front; an empty queue answers as
    // the dialog abandoned.
    std::deque<TIdOper> usuarios;
    std::deque<TRespSangria> sangrias;
    std::deque<int> transacoes;
    std::deque<TRespCancelamento> cancelamentos;
    std::deque<TRespDatas> datas;
    std::deque<std::string> docsAlcool;
    std::deque<std::string> itensPesquisados;
    std::deque<TRespItemDev> itensDev;
    std::deque<TIdOper> vendedores;
    std::deque<TIdCons> consumidores;
    std::deque<Currency> descontos;

    TIdOper PedeUsuario() override { return tira(usuarios, TIdOper{}); }
    TRespSangria PedeSangria(const std::string&, const std::string&) override {
        return tira(sangrias, TRespSangria{});
    }
    int PedeTransacao(const std::string&, const std::string&, const std::string&) override {
        return tira(transacoes, 0);
    }
    TRespCancelamento ConfirmaCancelamento(const std::string&) override {
        return tira(cancelamentos, TRespCancelamento{});
    }
    TRespDatas PedeDataArquivoFiscal() override { return tira(datas, TRespDatas{}); }
    TRespDatas PedePeriodoExpXML() override { return tira(datas, TRespDatas{}); }
    TRespDatas PedeLeituraMemoriaFiscal() override { return tira(datas, TRespDatas{}); }
    std::string PedeDocAlcool() override { return tira(docsAlcool, std::string()); }
    std::string PesquisaItem(const std::string&) override { return tira(itensPesquisados, std::string()); }
    TRespItemDev EscolheItemDev(int, const std::string&, int) override {
        return tira(itensDev, TRespItemDev{});
    }
    TIdOper EscolheVendedor() override { return tira(vendedores, TIdOper{}); }
    TIdCons IdentificaConsumidor() override { return tira(consumidores, TIdCons{}); }
    Currency PedeDesconto(Currency) override { return tira(descontos, Currency()); }
    // The lists offered (titled), each with its lines; answers from `linhasEscolhidas`.
    std::vector<std::pair<std::string, std::vector<std::string>>> listas;
    std::deque<int> linhasEscolhidas;
    int EscolheLinha(const std::string& t, const std::vector<std::string>& l) override {
        listas.emplace_back(t, l);
        return tira(linhasEscolhidas, -1);
    }
};
