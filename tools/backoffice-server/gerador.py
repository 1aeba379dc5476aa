#!/usr/bin/python3
"""Writes the back-office sample data (or a large synthetic catalogue).

    /usr/bin/python3 gerador.py [--saida DIR] [--items N] [--clientes N] [--semente S]

Every dataset is a JSON Lines file: the first line holds the field definitions
({"fields": [{"name", "type", "size"}...]}), every further line one row as a
JSON array in field order. The server streams these files row by row.

Users' passwords are enciphered with the terminal's password routine
(`crypt`: exclusive-or with a 4-character key, repeated), after padding the
typed password with blanks to six characters.
"""
import argparse
import json
import os
import random

# The key the terminal enciphers typed passwords with; the users table the
# back office sends must be enciphered with the same one.
CHAVE_SENHA = "ZPDV"  # ChaveSenhaPadrao() of common/Funcoes

USUARIOS = [  # code, name, level, plain password (see README)
    ("01", "ADMINISTRADOR", 9, "9999"),
    ("02", "GERENTE", 5, "5555"),
    ("03", "MARIA", 1, "1234"),
    ("04", "JOAO", 1, "4321"),
    ("05", "ANA PAULA", 2, "2222"),
    ("06", "INSTALADOR", 10, "1010"),  # the technical menu (Alt+F11) asks for level 10
]


def crypt(senha, chave=CHAVE_SENHA):
    """Exclusive-or of each character with the key, the key repeated."""
    return "".join(chr(ord(c) ^ ord(chave[i % len(chave)])) for i, c in enumerate(senha))


def senha_cifrada(digitada):
    return crypt((digitada + "      ")[:6])


def ean13(corpo12):
    soma = sum(int(d) * (3 if i % 2 else 1) for i, d in enumerate(corpo12))
    return corpo12 + str((10 - soma % 10) % 10)


def cpf(rnd):
    d = [rnd.randint(0, 9) for _ in range(9)]
    for n in (10, 11):
        s = sum(v * p for v, p in zip(d, range(n, 1, -1)))
        r = s % 11
        d.append(0 if r < 2 else 11 - r)
    return "".join(map(str, d))


def cnpj(rnd):
    d = [rnd.randint(0, 9) for _ in range(8)] + [0, 0, 0, 1]
    for pesos in ([5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2], [6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2]):
        r = sum(v * p for v, p in zip(d, pesos)) % 11
        d.append(0 if r < 2 else 11 - r)
    return "".join(map(str, d))


CAMPOS = {
    "produtos": [
        ("PreCod", "integer", 0), ("PreCba", "largeint", 0), ("PreDsc", "string", 50), ("PreRef", "string", 10),
        ("PreUnd", "string", 3), ("PreUndOri", "string", 3), ("PreEmb", "integer", 0), ("PreBai", "integer", 0),
        ("PreTip", "string", 1), ("GrpTip", "string", 1), ("PreCst", "currency", 0), ("PreVnd", "currency", 0),
        ("PreVndOri", "currency", 0), ("PreVnP", "currency", 0), ("PreVnPOri", "currency", 0),
        ("PreDscMax", "float", 0), ("PreImp", "integer", 0), ("IcmImp", "string", 2), ("PreOri", "string", 1),
        ("PreNcm", "string", 8), ("PreCest", "string", 7), ("PrePisCod", "integer", 0), ("PrePisAlq", "float", 0),
        ("PrecofCod", "integer", 0), ("PreCofAlq", "float", 0), ("PreImpFed", "float", 0),
        ("PreImpEst", "float", 0), ("PreImpMun", "float", 0),
    ],
    "icms": [("IcmCod", "integer", 0), ("IcmDsc", "string", 15), ("IcmBas", "float", 0), ("IcmAlq", "float", 0),
             ("IcmImp", "string", 2)],
    "unidades": [("TipCod", "string", 3), ("TipDsc", "string", 15), ("TipTip", "string", 1)],
    "clientes": [("CliCod", "integer", 0), ("CliNom", "string", 50), ("CliFan", "string", 30),
                 ("CliCpf", "string", 14), ("CliEnd", "string", 50), ("CliEndNum", "string", 10),
                 ("CliBai", "string", 30), ("CliLim", "currency", 0)],
    "usuarios": [("UsuCod", "string", 2), ("UsuNom", "string", 15), ("UsuSen", "string", 6),
                 ("UsuNiv", "integer", 0)],
    "cartoes": [("CrtCod", "integer", 0), ("CrtD_C", "string", 1), ("CrtDsc", "string", 20),
                ("CrtMax", "integer", 0), ("CrtTef", "string", 1), ("CrtAdm", "integer", 0),
                ("CrtAdmMsk", "string", 30), ("forCGC", "string", 14), ("CrtBan", "integer", 0)],
    "motivos": [("MotCod", "integer", 0), ("MotDsc", "string", 30), ("MotCnc", "string", 1),
                ("MotDes", "string", 1)],
}

ICMS = [  # code, description, base %, rate, printed code
    (1, "TRIBUTADO 18%", 100.0, 18.0, "18"), (2, "TRIBUTADO 12%", 100.0, 12.0, "12"),
    (3, "TRIBUTADO 7%", 100.0, 7.0, "07"), (4, "RED. BASE 12%", 61.11, 18.0, "12"),
    (5, "SUBST. TRIBUT.", 100.0, 0.0, "FF"), (6, "ISENTO", 100.0, 0.0, "II"),
    (7, "NAO INCIDENCIA", 100.0, 0.0, "NN"), (8, "TRIBUTADO 25%", 100.0, 25.0, "25"),
]

UNIDADES = [("UN", "UNIDADE", "I"), ("KG", "QUILOGRAMA", "F"), ("LT", "LITRO", "F"), ("CX", "CAIXA", "I"),
            ("PC", "PACOTE", "I"), ("FD", "FARDO", "I"), ("DZ", "DUZIA", "I"), ("MT", "METRO", "F"),
            ("GF", "GARRAFA", "I"), ("LA", "LATA", "I")]

# name, unit, NCM, CEST, ICMS code, kind, group, price range, sizes
PRODUTOS = [
    ("ARROZ AGULHINHA TIPO 1", "PC", "10063021", "1704000", 3, "N", " ", (4, 32), ["1KG", "2KG", "5KG"]),
    ("FEIJÃO CARIOCA TIPO 1", "PC", "07133319", "", 3, "N", " ", (6, 12), ["1KG", "500G"]),
    ("FEIJÃO PRETO TIPO 1", "PC", "07133399", "", 3, "N", " ", (6, 12), ["1KG"]),
    ("AÇÚCAR CRISTAL", "PC", "17011400", "1710300", 3, "N", " ", (4, 22), ["1KG", "2KG", "5KG"]),
    ("AÇÚCAR REFINADO", "PC", "17019900", "1710300", 3, "N", " ", (4, 10), ["1KG"]),
    ("CAFÉ TORRADO E MOÍDO", "PC", "09012100", "1709600", 1, "N", " ", (12, 38), ["250G", "500G"]),
    ("LEITE UHT INTEGRAL", "LT", "04012010", "1700700", 3, "N", " ", (4, 8), ["1L"]),
    ("LEITE UHT DESNATADO", "LT", "04011010", "1700700", 3, "N", " ", (4, 8), ["1L"]),
    ("ÓLEO DE SOJA", "UN", "15079011", "1703100", 2, "N", " ", (6, 11), ["900ML"]),
    ("MACARRÃO ESPAGUETE", "PC", "19021900", "1704900", 1, "N", " ", (3, 8), ["500G"]),
    ("MACARRÃO PARAFUSO C/OVOS", "PC", "19021100", "1704900", 1, "N", " ", (3, 9), ["500G"]),
    ("FARINHA DE TRIGO", "PC", "11010010", "1704500", 2, "N", " ", (4, 9), ["1KG"]),
    ("FARINHA DE MANDIOCA", "PC", "11062000", "", 6, "N", " ", (5, 10), ["500G", "1KG"]),
    ("BISCOITO RECHEADO CHOCOLATE", "PC", "19053100", "1705600", 1, "N", " ", (2, 5), ["130G"]),
    ("BISCOITO CREAM CRACKER", "PC", "19059010", "1705700", 1, "N", " ", (3, 7), ["400G"]),
    ("SABÃO EM PÓ", "CX", "34022000", "1100100", 1, "N", " ", (8, 25), ["800G", "1,6KG"]),
    ("DETERGENTE LÍQUIDO NEUTRO", "UN", "34022000", "1100100", 1, "N", " ", (2, 4), ["500ML"]),
    ("ÁGUA SANITÁRIA", "UN", "28289011", "1100400", 1, "N", " ", (3, 7), ["1L", "2L"]),
    ("PAPEL HIGIÊNICO FOLHA DUPLA", "PC", "48181000", "2002000", 1, "N", " ", (8, 24), ["4UN", "12UN"]),
    ("CREME DENTAL", "UN", "33061000", "2002800", 1, "N", " ", (3, 9), ["90G"]),
    ("SABONETE HIDRATANTE", "UN", "34011190", "2002300", 1, "N", " ", (2, 5), ["85G"]),
    ("REFRIGERANTE COLA", "GF", "22021000", "0300700", 5, "N", " ", (5, 11), ["2L", "600ML"]),
    ("REFRIGERANTE GUARANÁ", "GF", "22021000", "0300700", 5, "N", " ", (4, 10), ["2L", "350ML"]),
    ("ÁGUA MINERAL S/GÁS", "GF", "22011000", "0300400", 5, "N", " ", (1, 4), ["500ML", "1,5L"]),
    ("CERVEJA PILSEN LATA", "LA", "22030000", "0302100", 5, "N", "A", (3, 6), ["350ML", "473ML"]),
    ("VINHO TINTO SECO", "GF", "22042100", "0201100", 8, "N", "A", (25, 80), ["750ML"]),
    ("CACHAÇA ENVELHECIDA", "GF", "22084000", "0200400", 8, "N", "A", (18, 60), ["700ML"]),
    ("SUCO DE LARANJA INTEGRAL", "GF", "20091200", "1701000", 1, "N", " ", (8, 15), ["900ML"]),
    ("IOGURTE NATURAL", "UN", "04032000", "1700900", 1, "N", " ", (2, 6), ["170G"]),
    ("MANTEIGA C/SAL", "UN", "04051000", "1701800", 1, "N", " ", (9, 20), ["200G"]),
    ("QUEIJO MUSSARELA FATIADO", "KG", "04061010", "", 1, "P", " ", (35, 55), [""]),
    ("PRESUNTO COZIDO FATIADO", "KG", "16024900", "", 1, "P", " ", (28, 45), [""]),
    ("MAÇÃ GALA", "KG", "08081000", "", 6, "P", " ", (7, 13), [""]),
    ("BANANA PRATA", "KG", "08039000", "", 6, "P", " ", (4, 8), [""]),
    ("TOMATE ITALIANO", "KG", "07020000", "", 6, "P", " ", (5, 11), [""]),
    ("BATATA INGLESA", "KG", "07019000", "", 6, "P", " ", (4, 8), [""]),
    ("CEBOLA", "KG", "07031019", "", 6, "P", " ", (3, 7), [""]),
    ("PÃO FRANCÊS", "KG", "19059090", "", 6, "P", " ", (12, 20), [""]),
    ("CARNE MOÍDA PATINHO", "KG", "02013000", "", 6, "P", " ", (35, 55), [""]),
    ("FRANGO INTEIRO CONGELADO", "KG", "02071200", "", 6, "P", " ", (9, 16), [""]),
    ("OVOS BRANCOS", "DZ", "04072100", "", 6, "N", " ", (8, 14), ["12UN"]),
    ("LINGUIÇA TOSCANA", "KG", "16010000", "", 5, "P", " ", (18, 30), [""]),
    ("MOLHO DE TOMATE TRADICIONAL", "UN", "21032010", "1703800", 1, "N", " ", (2, 5), ["340G"]),
    ("MILHO VERDE EM CONSERVA", "LA", "20058000", "1704200", 1, "N", " ", (3, 7), ["200G"]),
    ("SARDINHA EM ÓLEO", "LA", "16041310", "1707700", 2, "N", " ", (4, 9), ["125G"]),
    ("ACHOCOLATADO EM PÓ", "UN", "18069000", "1700200", 1, "N", " ", (6, 14), ["400G"]),
    ("FRALDA DESCARTÁVEL INFANTIL", "PC", "96190000", "2004800", 1, "N", " ", (25, 70), ["P", "M", "G", "XG"]),
    ("RAÇÃO PARA CÃES ADULTOS", "PC", "23091000", "", 1, "N", " ", (20, 120), ["1KG", "10,1KG"]),
    ("PILHA ALCALINA AA", "PC", "85061019", "1000100", 1, "N", " ", (8, 25), ["2UN", "4UN"]),
    ("LÂMPADA LED BULBO 9W", "UN", "85395000", "0902000", 1, "N", " ", (7, 18), ["BIV"]),
    ("CARVÃO VEGETAL", "PC", "44029000", "", 1, "N", " ", (12, 25), ["3KG"]),
    ("GRANEL AMENDOIM TORRADO", "KG", "20081100", "", 1, "V", " ", (20, 40), [""]),
]

MARCAS = ["BOA SAFRA", "SERRA AZUL", "VALE VERDE", "DONA CLARA", "CAMPO BELO", "ALVORECER", "RIO CLARO",
          "TERRA NOSSA", "SOL NASCENTE", "FAZENDINHA", "BEM-TE-VI", "IPÊ AMARELO", "SÃO BENTO", "CANARINHO"]

NOMES = ["ANA", "BRUNO", "CARLOS", "DANIELA", "EDUARDO", "FERNANDA", "GABRIEL", "HELENA", "IGOR", "JULIANA",
         "LUCAS", "MARIANA", "NATÁLIA", "OTÁVIO", "PAULO", "RAFAELA", "SÉRGIO", "TATIANE", "VINÍCIUS", "JOSÉ",
         "ANTÔNIO", "FRANCISCA", "CONCEIÇÃO", "JOÃO", "MÁRCIA", "RITA", "SEBASTIÃO", "LÚCIA", "ROGÉRIO", "CÍNTIA"]
SOBRENOMES = ["SILVA", "SANTOS", "OLIVEIRA", "SOUZA", "RODRIGUES", "FERREIRA", "ALVES", "PEREIRA", "LIMA",
              "GOMES", "COSTA", "RIBEIRO", "MARTINS", "CARVALHO", "ARAÚJO", "MELO", "BARBOSA", "ROCHA",
              "DIAS", "NASCIMENTO", "ANDRADE", "MOREIRA", "NUNES", "MARQUES", "MACHADO", "MENDES", "FREITAS",
              "D'ÁVILA", "CONCEIÇÃO", "ASSUNÇÃO"]
RUAS = ["RUA DAS FLORES", "AV. BRASIL", "RUA SETE DE SETEMBRO", "RUA TIRADENTES", "AV. GETÚLIO VARGAS",
        "RUA DOM PEDRO II", "TRAVESSA SÃO JOSÉ", "RUA DA CONCEIÇÃO", "AV. JK", "RUA QUINZE DE NOVEMBRO",
        "RUA MARECHAL DEODORO", "ALAMEDA DOS IPÊS", "RUA BARÃO DO RIO BRANCO", "ESTRADA VELHA"]
BAIRROS = ["CENTRO", "JARDIM AMÉRICA", "VILA NOVA", "SÃO CRISTÓVÃO", "BOA VISTA", "PARQUE INDUSTRIAL",
           "SANTA CRUZ", "JARDIM PAULISTA", "VILA MARIANA", "CIDADE ALTA", "BELA VISTA", "LAGOA SECA"]

CARTOES = [  # code, D/C, description, max instalments, TEF, acquirer, acquirer name
    (1, "D", "DEBITO BANDEIRA A", 1, "S", 10, "CREDENCIADORA NORTE S.A.", 1),
    (2, "C", "CREDITO BANDEIRA A", 12, "S", 10, "CREDENCIADORA NORTE S.A.", 1),
    (3, "D", "DEBITO BANDEIRA B", 1, "S", 10, "CREDENCIADORA NORTE S.A.", 2),
    (4, "C", "CREDITO BANDEIRA B", 12, "S", 10, "CREDENCIADORA NORTE S.A.", 2),
    (5, "C", "CREDITO BANDEIRA C", 6, "N", 20, "PAGAMENTOS DO SUL LTDA", 3),
    (6, "D", "DEBITO BANDEIRA C", 1, "N", 20, "PAGAMENTOS DO SUL LTDA", 3),
    (7, "C", "VOUCHER ALIMENTACAO", 1, "N", 30, "BENEFICIOS CENTRO-OESTE", 10),
    (8, "C", "VOUCHER REFEICAO", 1, "N", 30, "BENEFICIOS CENTRO-OESTE", 11),
]

MOTIVOS = [
    (1, "DESISTENCIA DO CLIENTE", "S", "N"), (2, "ERRO DE DIGITACAO", "S", "N"),
    (3, "PRODUTO COM DEFEITO", "S", "S"), (4, "PRECO DIVERGENTE", "S", "S"),
    (5, "CLIENTE FIDELIDADE", "N", "S"), (6, "PRODUTO PROXIMO VENCIMENTO", "N", "S"),
    (7, "EMBALAGEM AVARIADA", "N", "S"), (8, "FALTA DE TROCO", "S", "N"),
]


def escreve(saida, nome, linhas):
    caminho = os.path.join(saida, nome + ".jsonl")
    tmp = caminho + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(json.dumps({"fields": [{"name": n, "type": t, "size": s} for n, t, s in CAMPOS[nome]]},
                           ensure_ascii=False) + "\n")
        for linha in linhas:
            f.write(json.dumps(linha, ensure_ascii=False, separators=(",", ":")) + "\n")
    os.replace(tmp, caminho)


def dinheiro(v):
    return round(v, 2)


def produtos(rnd, n):
    cod = 0
    usados = set()
    while cod < n:
        nome, und, ncm, cest, icm, tip, grp, (pmin, pmax), tamanhos = rnd.choice(PRODUTOS)
        marca = rnd.choice(MARCAS)
        tam = rnd.choice(tamanhos)
        cod += 1
        if tip == "P" or tip == "V":
            cba = 2000 + cod  # weighed goods: short internal codes, printed on scale labels
        else:
            while True:
                cba = int(ean13("789" + "%09d" % rnd.randrange(10 ** 9)))
                if cba not in usados:
                    break
        usados.add(cba)
        vnd = dinheiro(rnd.uniform(pmin, pmax))
        cst = dinheiro(vnd * rnd.uniform(0.55, 0.8))
        emb = rnd.choice([6, 12, 24]) if und in ("CX", "FD") else 1
        ncm_txt = ncm if rnd.random() > 0.01 else ""  # a few items still without NCM, as in real catalogues
        yield [cod, cba, (nome + " " + marca)[:50], tam, und, und, emb, 1, tip, grp, cst, vnd, vnd,
               dinheiro(vnd * 0.95), dinheiro(vnd * 0.95), rnd.choice([0.0, 5.0, 10.0]), icm,
               ICMS[icm - 1][4], "0", ncm_txt, cest, 1, 1.65, 1, 7.6, 13.45, 18.0, 0.0]


def clientes(rnd, n):
    for cod in range(1, n + 1):
        nome = "%s %s %s" % (rnd.choice(NOMES), rnd.choice(SOBRENOMES), rnd.choice(SOBRENOMES))
        c = cpf(rnd)
        yield [cod, nome, nome.split()[0], "%s.%s.%s-%s" % (c[:3], c[3:6], c[6:9], c[9:]),
               rnd.choice(RUAS), str(rnd.randint(1, 3999)) if rnd.random() > 0.1 else "", rnd.choice(BAIRROS),
               rnd.choice([0, 0, 150, 300, 500, 1000, 2500])]


def linha_orc(seq, p, qtd, dsc=None, vnd=None):
    """One order line of item p (a row of produtos()), quantity qtd."""
    vnd = p[11] if vnd is None else vnd
    return {"OrcSeq": seq, "OrcQtd": qtd, "PreDsc": dsc or p[2] + " " + p[3], "OrcEmb": p[4], "OrcEmbQtd": p[6],
            "OrcVnd": vnd, "OrcTot": round(qtd * vnd, 2), "PreCba": p[1]}


def comandas_especiais(prods):
    """Comandas 21 to 25, the cases a terminal must cope with (see the README)."""
    unid = [p for p in prods if p[8] not in ("P", "V")]
    a, b, c = unid[0], unid[1], unid[2]
    desconhecido = {"OrcSeq": 2, "OrcQtd": 1.0, "PreDsc": "ITEM DE OUTRA LOJA", "OrcEmb": "UN", "OrcEmbQtd": 1,
                    "OrcVnd": 9.90, "OrcTot": 9.90, "PreCba": 7890000000017}  # in no catalogue
    return {
        # Lines, but nothing to pay: a courtesy tab.
        "21": {"pedido": 5021, "data": "20260105120000",
               "linhas": [linha_orc(1, a, 1.0, vnd=0.0), linha_orc(2, b, 2.0, vnd=0.0)]},
        # A returned item on the tab: negative quantity and total.
        "22": {"pedido": 5022, "data": "20260105121500",
               "linhas": [linha_orc(1, a, 3.0), linha_orc(2, b, -1.0)]},
        # A description with an apostrophe.
        "23": {"pedido": 5023, "data": "20260105123000",
               "linhas": [linha_orc(1, c, 2.0, dsc="COPO D'ÁGUA " + c[3])]},
        # The second line names an item the catalogue does not have.
        "24": {"pedido": 5024, "data": "20260105124500",
               "linhas": [linha_orc(1, a, 1.0), desconhecido, linha_orc(3, b, 1.0)]},
        # Only unknown items.
        "25": {"pedido": 5025, "data": "20260105130000", "linhas": [dict(desconhecido, OrcSeq=1)]},
    }


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--saida", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "data"))
    ap.add_argument("--items", type=int, default=3000)
    ap.add_argument("--clientes", type=int, default=400)
    ap.add_argument("--semente", type=int, default=20260101)
    a = ap.parse_args()
    os.makedirs(a.saida, exist_ok=True)
    rnd = random.Random(a.semente)
    escreve(a.saida, "produtos", produtos(rnd, a.items))
    escreve(a.saida, "icms", ([c, d, b, r, i] for c, d, b, r, i in ICMS))
    escreve(a.saida, "unidades", ([c, d, t] for c, d, t in UNIDADES))
    cli = list(clientes(rnd, a.clientes))
    escreve(a.saida, "clientes", cli)
    escreve(a.saida, "usuarios", ([c, n, senha_cifrada(s), v] for c, n, v, s in USUARIOS))
    rndc = random.Random(7)
    escreve(a.saida, "cartoes", ([c, dc, d, m, t, a_, an, cnpj(rndc), b] for c, dc, d, m, t, a_, an, b in CARTOES))
    escreve(a.saida, "motivos", (list(m) for m in MOTIVOS))
    # Account balances of the customers with a credit limit, with the account's sign:
    # what they owe today, as a negative balance.
    saldos = {str(c[0]): "%.2f" % -round(rnd.uniform(0, float(c[7])), 2) for c in cli if c[7]}
    with open(os.path.join(a.saida, "saldos.json"), "w", encoding="utf-8") as f:
        json.dump(saldos, f, indent=0)
    # Open order tabs: comanda number -> order with its lines (item code, quantity).
    prods = [p for p in produtos(random.Random(a.semente), min(a.items, 3000))]
    comandas = {}
    for com in range(1, 21):
        linhas = []
        for seq in range(1, rnd.randint(1, 6) + 1):
            p = rnd.choice(prods)
            qtd = round(rnd.uniform(0.2, 2.5), 3) if p[8] == "P" else float(rnd.randint(1, 4))
            linhas.append({"OrcSeq": seq, "OrcQtd": qtd, "PreDsc": p[2] + " " + p[3], "OrcEmb": p[4],
                           "OrcEmbQtd": p[6], "OrcVnd": p[11], "OrcTot": round(qtd * p[11], 2), "PreCba": p[1]})
        comandas[str(com)] = {"pedido": 5000 + com, "data": "20260105%02d%02d00" % (8 + com % 10, com * 2),
                              "linhas": linhas if com != 20 else []}
    comandas.update(comandas_especiais(prods))
    with open(os.path.join(a.saida, "comandas.json"), "w", encoding="utf-8") as f:
        json.dump(comandas, f, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
