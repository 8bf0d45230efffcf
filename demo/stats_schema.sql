-- The statistics database: its own copy of the settings table (the command
-- time-out and the remote server's connection keys live here).
CREATE TABLE TA_CONFIGURACION (
  CLAVE           VARCHAR(100) COLLATE SQLSRV NOT NULL,
  GRUPO           VARCHAR(50)  COLLATE SQLSRV NOT NULL DEFAULT 'DATOS',
  VALOR           VARCHAR(255) COLLATE SQLSRV NULL,
  valoraux        VARCHAR(255) COLLATE SQLSRV NULL,
  PoliticaNegocio BIT NULL DEFAULT 0,
  PRIMARY KEY (CLAVE, GRUPO)
);
