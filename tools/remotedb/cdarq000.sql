-- The back office's registration table of the state invoice programme files, as the
-- terminal writes it (one row per taxpayer and file name).
CREATE TABLE IF NOT EXISTS cdarq000 (
  ArqCli VARCHAR(20)  NOT NULL,
  ArqRef CHAR(6)      NOT NULL DEFAULT '',
  ArqEcf INT          NOT NULL DEFAULT 0,
  ArqCRZ VARCHAR(6)   NOT NULL DEFAULT '',
  ArqTip VARCHAR(3)   NOT NULL DEFAULT '',
  ArqNom VARCHAR(40)  NOT NULL,
  ArqDsc VARCHAR(60)  NOT NULL DEFAULT '',
  PRIMARY KEY (ArqCli, ArqNom)
) DEFAULT CHARSET=utf8mb4;
