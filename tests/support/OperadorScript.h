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
};
