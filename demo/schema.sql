-- The suite's tables as far as this program reads and writes them, for the
-- embedded database. The company views (V_...) are plain tables here, since
-- SQLite cannot write through a view; the restricted SS_ synonyms are views.
-- Text columns compare as the suite's SQL Server does (SQLSRV collation:
-- case-insensitive, trailing blanks ignored). Dates are ISO text
-- 'YYYY-MM-DD HH:MM:SS'; money and weights are fixed-point amounts.

-- Company settings: one row per key and group.
CREATE TABLE TA_CONFIGURACION (
  CLAVE           VARCHAR(100) COLLATE SQLSRV NOT NULL,
  GRUPO           VARCHAR(50)  COLLATE SQLSRV NOT NULL DEFAULT 'DATOS',
  VALOR           VARCHAR(255) COLLATE SQLSRV NULL,
  valoraux        VARCHAR(255) COLLATE SQLSRV NULL,
  PoliticaNegocio BIT NULL DEFAULT 0,
  DESCRIPCION     VARCHAR(255) COLLATE SQLSRV NULL,  -- the code of an article colour or size
  PRIMARY KEY (CLAVE, GRUPO)
);

-- Form state per form and user.
CREATE TABLE TA_CONFIG_FORM (
  id         INTEGER PRIMARY KEY AUTOINCREMENT,
  FORMULARIO VARCHAR(100) COLLATE SQLSRV NOT NULL,
  USUARIO    VARCHAR(50)  COLLATE SQLSRV NOT NULL DEFAULT '',
  TIPOOBJETO VARCHAR(50)  COLLATE SQLSRV NULL,
  NOMBRE     VARCHAR(50)  COLLATE SQLSRV NULL,
  PROPIEDAD  VARCHAR(50)  COLLATE SQLSRV NULL,
  DATAFIELD  VARCHAR(50)  COLLATE SQLSRV NULL,
  VALOR      TEXT         COLLATE SQLSRV NULL
);
CREATE INDEX IX_TA_CONFIG_FORM ON TA_CONFIG_FORM (FORMULARIO, USUARIO);

-- Application users, one row per user and system ('dorvial', 'VEXO').
CREATE TABLE TA_USUARIOS (
  NOMBRE        VARCHAR(50)  COLLATE SQLSRV NOT NULL,
  SISTEMA       VARCHAR(20)  COLLATE SQLSRV NOT NULL,
  Password      VARCHAR(255) COLLATE SQLSRV NULL,
  Administrador SMALLINT NULL DEFAULT 0,
  UNegocio      VARCHAR(4)   COLLATE SQLSRV NULL,
  verproforma   BIT NULL,
  clasepusa     VARCHAR(50)  COLLATE SQLSRV NULL,
  PRIMARY KEY (NOMBRE, SISTEMA)
);

-- Menu entries of the suite and the tasks granted to users.
CREATE TABLE TA_MENU (
  Clave   VARCHAR(20)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  Proceso VARCHAR(100) COLLATE SQLSRV NULL,
  Nombre  VARCHAR(100) COLLATE SQLSRV NULL
);

CREATE TABLE TA_TAREAS (
  USUARIO VARCHAR(50) COLLATE SQLSRV NOT NULL,
  TAREA   VARCHAR(20) COLLATE SQLSRV NOT NULL,
  PRIMARY KEY (USUARIO, TAREA)
);

-- One row per start of a program of the suite.
CREATE TABLE Control_Acceso (
  id            INTEGER PRIMARY KEY AUTOINCREMENT,
  Maquina       VARCHAR(50)  COLLATE SQLSRV NULL,
  Usuario       VARCHAR(50)  COLLATE SQLSRV NULL,
  Formulario    VARCHAR(100) COLLATE SQLSRV NULL,
  Tarea         VARCHAR(100) COLLATE SQLSRV NULL,
  Ingreso       DATETIME NULL,
  NombreUsuario VARCHAR(50)  COLLATE SQLSRV NULL
);

-- Audit of documents: who did what, when and where.
CREATE TABLE V_MV_CPTEACCIONES (
  id            INTEGER PRIMARY KEY AUTOINCREMENT,
  TC            VARCHAR(5)   COLLATE SQLSRV NULL,
  IdComprobante VARCHAR(20)  COLLATE SQLSRV NULL,
  IdComplemento INTEGER NULL DEFAULT 0,
  Tipo_accion   VARCHAR(2)   COLLATE SQLSRV NULL,
  FECHAHORA     DATETIME NULL,
  Usuario       VARCHAR(50)  COLLATE SQLSRV NULL,
  PC            VARCHAR(50)  COLLATE SQLSRV NULL,
  SYSTEMUSER    VARCHAR(255) COLLATE SQLSRV NULL,
  Proceso       VARCHAR(255) COLLATE SQLSRV NULL,
  ProcesoLote   VARCHAR(25)  COLLATE SQLSRV NULL,
  Cuenta        VARCHAR(15)  COLLATE SQLSRV NULL
);

-- Failed statements of the save paths.
CREATE TABLE AUX_ERR (
  id          INTEGER PRIMARY KEY AUTOINCREMENT,
  Proceso     VARCHAR(100) COLLATE SQLSRV NULL,
  Fecha       DATETIME NULL,
  Error       INTEGER NULL,
  Descripcion VARCHAR(250) COLLATE SQLSRV NULL,
  sql         TEXT         COLLATE SQLSRV NULL,
  PC          VARCHAR(50)  COLLATE SQLSRV NULL,
  Usuario     VARCHAR(50)  COLLATE SQLSRV NULL
);

-- Points of sale and their link state.
CREATE TABLE V_TA_TPV (
  CODIGO           VARCHAR(4)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  DESCRIPCION      VARCHAR(50) COLLATE SQLSRV NULL,
  CONECTADO        SMALLINT NULL DEFAULT 0,
  ULTIMA_DETECCION DATETIME NULL,
  PEND_CLIENTES    SMALLINT NULL DEFAULT 0,
  PEND_PROVEEDORES SMALLINT NULL DEFAULT 0,
  PEND_TABLAS      SMALLINT NULL DEFAULT 0,
  PEND_ARTICULOS   SMALLINT NULL DEFAULT 0,
  PEND_PRECIOS     SMALLINT NULL DEFAULT 0,
  -- Where the point's own database is and whether replication reaches it.
  SERVER              VARCHAR(100) COLLATE SQLSRV NULL,
  DBNAME              VARCHAR(100) COLLATE SQLSRV NULL,
  USUARIO             VARCHAR(50)  COLLATE SQLSRV NULL,
  PASSWORD            VARCHAR(50)  COLLATE SQLSRV NULL,
  INTERNET            BIT NOT NULL DEFAULT 0,
  BAJA                BIT NOT NULL DEFAULT 0,
  OL_ExceptoArticulos BIT NULL,
  OL_ExceptoPrecios   BIT NULL,
  OL_ExceptoCuentas   BIT NULL,
  OL_ExceptoTablas    BIT NULL
);

-- Cash boxes (codes in their four-character stored form, "   1").
CREATE TABLE V_TA_CAJAS (
  IdCajas     VARCHAR(4)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  Descripcion VARCHAR(50) COLLATE SQLSRV NULL
);

-- Business units (codes in their four-character stored form).
CREATE TABLE V_TA_UNIDADNEGOCIO (
  Codigo       VARCHAR(4)   COLLATE SQLSRV NOT NULL PRIMARY KEY,
  Descripcion  VARCHAR(50)  COLLATE SQLSRV NULL,
  razon_social VARCHAR(100) COLLATE SQLSRV NULL,
  Cuit         VARCHAR(13)  COLLATE SQLSRV NULL,
  PDV          VARCHAR(5)   COLLATE SQLSRV NULL
);

-- Articles; idrubro is the article's group letter, which for the slaughter
-- categories is the species letter (B bovine, O ovine, P porcine). Codes are
-- stored as the article form writes them: a numeric id or bar code
-- right-aligned behind blanks to 25 characters, rubro, type and unit codes to
-- 4. ID is the row's identity. Prices are named by price class (Precio1 ..
-- Precio8).
CREATE TABLE V_MA_ARTICULOS (
  ID                 INTEGER PRIMARY KEY AUTOINCREMENT,
  IdArticulo         VARCHAR(25)  COLLATE SQLSRV NOT NULL UNIQUE,
  Descripcion        VARCHAR(150) COLLATE SQLSRV NULL,
  idrubro            VARCHAR(10)  COLLATE SQLSRV NULL,
  DescripAbrev       VARCHAR(50)  COLLATE SQLSRV NULL,
  IdUnidad           VARCHAR(4)   COLLATE SQLSRV NULL,
  IdTipo             VARCHAR(4)   COLLATE SQLSRV NULL,
  IdFamilia          VARCHAR(10)  COLLATE SQLSRV NULL,
  Costo              DECIMAL(18,4) NULL,
  Precio1            DECIMAL(18,4) NULL,
  Precio2            DECIMAL(18,4) NULL,
  Precio3            DECIMAL(18,4) NULL,
  Precio4            DECIMAL(18,4) NULL,
  Precio5            DECIMAL(18,4) NULL,
  Precio6            DECIMAL(18,4) NULL,
  Precio7            DECIMAL(18,4) NULL,
  Precio8            DECIMAL(18,4) NULL,
  TasaIVA            DECIMAL(18,4) NULL,
  CodigoBarra        VARCHAR(25)  COLLATE SQLSRV NULL,
  CodigoBarraDUN     VARCHAR(25)  COLLATE SQLSRV NULL,
  UD_TTE             VARCHAR(4)   COLLATE SQLSRV NULL,
  CodigoBarra1       VARCHAR(25)  COLLATE SQLSRV NULL,
  UMCB1              VARCHAR(4)   COLLATE SQLSRV NULL,
  CodigoBarra2       VARCHAR(25)  COLLATE SQLSRV NULL,
  UMCB2              VARCHAR(4)   COLLATE SQLSRV NULL,
  CodigoBarra3       VARCHAR(25)  COLLATE SQLSRV NULL,
  UMCB3              VARCHAR(4)   COLLATE SQLSRV NULL,
  CodigoBarra4       VARCHAR(25)  COLLATE SQLSRV NULL,
  UMCB4              VARCHAR(4)   COLLATE SQLSRV NULL,
  CodigoArtProveedor VARCHAR(25)  COLLATE SQLSRV NULL,
  CuentaProveedor    VARCHAR(15)  COLLATE SQLSRV NULL,
  RutaImagen         VARCHAR(150) COLLATE SQLSRV NULL,
  Imagen             VARCHAR(150) COLLATE SQLSRV NULL,
  Exento             BIT NULL DEFAULT 0,
  Pesable            BIT NULL DEFAULT 0,
  SUSPENDIDO         BIT NULL DEFAULT 0,
  UsaSerie           BIT NULL DEFAULT 0,
  UsaLote            BIT NULL DEFAULT 0,
  DesdeTrigger       BIT NULL DEFAULT 0,
  fhultimocosto      DATETIME NULL,
  fhalta             DATETIME NULL,
  -- Replication: the transfer stamps, the notes and the extra description.
  TRANSMISION          DATETIME NULL,
  RECEPCION            DATETIME NULL,
  OBSERVACIONES        TEXT         COLLATE SQLSRV NULL,
  DescripcionAdicional VARCHAR(255) COLLATE SQLSRV NULL
);
-- The look-ups compare trimmed codes (LTRIM(RTRIM(col)) = 'x') as well as
-- stored ones: both forms are indexed.
CREATE INDEX IX_V_MA_ARTICULOS_ID_T ON V_MA_ARTICULOS ((LTRIM(RTRIM(IdArticulo)) COLLATE SQLSRV));
CREATE INDEX IX_V_MA_ARTICULOS_CB ON V_MA_ARTICULOS (CodigoBarra);
-- A new article's description is looked up before it is created.
CREATE INDEX IX_V_MA_ARTICULOS_DESC_T ON V_MA_ARTICULOS ((LTRIM(RTRIM(Descripcion)) COLLATE SQLSRV));
CREATE INDEX IX_V_MA_ARTICULOS_CB_T ON V_MA_ARTICULOS ((LTRIM(RTRIM(CodigoBarra)) COLLATE SQLSRV));
CREATE INDEX IX_V_MA_ARTICULOS_PROV ON V_MA_ARTICULOS (CodigoArtProveedor, CuentaProveedor);
CREATE INDEX IX_V_MA_ARTICULOS_PROV_T ON V_MA_ARTICULOS ((LTRIM(RTRIM(CodigoArtProveedor)) COLLATE SQLSRV));

-- Slaughter lots. A lot is finished once FECHAHORAFINROMANEO is set and
-- pending for the Bovrix file while idEnvio is Null.
CREATE TABLE V_MV_TROPA (
  Id                  INTEGER PRIMARY KEY AUTOINCREMENT,
  IdTropa             INTEGER NOT NULL,
  IdPlanillaMatanza   INTEGER NOT NULL,
  Anio                SMALLINT NULL,
  FechaDte            DATETIME NULL,
  codigodestino       VARCHAR(10) COLLATE SQLSRV NULL,
  FECHAHORAFINROMANEO DATETIME NULL,
  idEnvio             INTEGER NULL,
  -- What the lot look-up shows: transit document, truck plate, driver,
  -- waybill and the seller's tax number.
  Dte                 VARCHAR(20) COLLATE SQLSRV NULL,
  Patente             VARCHAR(10) COLLATE SQLSRV NULL,
  Chofer              VARCHAR(60) COLLATE SQLSRV NULL,
  NroGuia             VARCHAR(20) COLLATE SQLSRV NULL,
  CuitVendedor        VARCHAR(13) COLLATE SQLSRV NULL
);
CREATE INDEX IX_V_MV_TROPA_FECHADTE ON V_MV_TROPA (FechaDte);
CREATE INDEX IX_V_MV_TROPA_TROPA ON V_MV_TROPA (IdTropa, IdPlanillaMatanza);
-- The save's next batch number, the largest idEnvio, read from an index of
-- the lots sent, however many years of sends there are. Only sent lots are in
-- it, so the pending lists still read their days by date.
CREATE INDEX IX_V_MV_TROPA_ENVIO ON V_MV_TROPA (idEnvio) WHERE idEnvio IS NOT NULL;

-- Carcass weighing: one row per animal, both halves.
CREATE TABLE V_MV_TROPA_ROMANEO (
  idplanilla   INTEGER NOT NULL,
  idtropa      INTEGER NOT NULL,
  Secuencia    INTEGER NOT NULL,
  kgD          DECIMAL(18,4) NULL,
  kgI          DECIMAL(18,4) NULL,
  categoria    VARCHAR(10) COLLATE SQLSRV NULL,
  dientes      SMALLINT NULL,
  conformacion VARCHAR(5)  COLLATE SQLSRV NULL,
  contusiones  VARCHAR(5)  COLLATE SQLSRV NULL,
  terminacion  VARCHAR(5)  COLLATE SQLSRV NULL
);
CREATE INDEX IX_V_MV_TROPA_ROMANEO ON V_MV_TROPA_ROMANEO (idtropa, idplanilla);
-- The slaughter-result save joins the pieces to their article by the code
-- without its leading blanks (LTRIM(a.categoria)=LTRIM(c.idarticulo), which
-- the engine compares under SQLSRV): the article is found by this index
-- instead of reading every article for every piece.
CREATE INDEX IX_V_MA_ARTICULOS_ID_L ON V_MA_ARTICULOS ((LTRIM(IdArticulo) COLLATE SQLSRV));

-- Quarters and cuts, offal, and packages of a lot.
CREATE TABLE V_MV_TROPA_CUARTEODESP (
  idplanilla INTEGER NOT NULL,
  idtropa    INTEGER NOT NULL,
  Secuencia  INTEGER NOT NULL,
  kg         DECIMAL(18,4) NULL,
  IdArticulo VARCHAR(20) COLLATE SQLSRV NULL
);
CREATE INDEX IX_V_MV_TROPA_CUARTEODESP ON V_MV_TROPA_CUARTEODESP (idtropa, idplanilla);

CREATE TABLE V_MV_TROPA_MENUDENCIAS (
  idplanilla INTEGER NOT NULL,
  idtropa    INTEGER NOT NULL,
  Secuencia  INTEGER NOT NULL,
  kg         DECIMAL(18,4) NULL,
  IdArticulo VARCHAR(20) COLLATE SQLSRV NULL
);
CREATE INDEX IX_V_MV_TROPA_MENUDENCIAS ON V_MV_TROPA_MENUDENCIAS (idtropa, idplanilla);

CREATE TABLE V_MV_TROPA_EMPAQUE (
  idplanilla INTEGER NOT NULL,
  idtropa    INTEGER NOT NULL,
  Secuencia  INTEGER NOT NULL,
  kg         DECIMAL(18,4) NULL,
  IdArticulo VARCHAR(20) COLLATE SQLSRV NULL
);
CREATE INDEX IX_V_MV_TROPA_EMPAQUE ON V_MV_TROPA_EMPAQUE (idtropa, idplanilla);

-- Vouchers; delivery notes carry TC 'RM'.
CREATE TABLE V_MV_cpte (
  TC            VARCHAR(5)   COLLATE SQLSRV NOT NULL,
  IdComprobante VARCHAR(20)  COLLATE SQLSRV NOT NULL,
  FECHA         DATETIME NULL,
  NOMBRE        VARCHAR(100) COLLATE SQLSRV NULL,
  -- A voucher may have several complements (IDCOMPLEMENTO 0, 1, ...).
  IDCOMPLEMENTO INTEGER NOT NULL DEFAULT 0,
  CUENTA        VARCHAR(15)  COLLATE SQLSRV NULL,
  CodCpteAfip   VARCHAR(5)   COLLATE SQLSRV NULL,
  PRIMARY KEY (TC, IdComprobante, IDCOMPLEMENTO)
);

-- Stock rows of slaughtered lots, by delivery note.
CREATE TABLE V_MV_TROPA_STOCK (
  NROREMITO  VARCHAR(20) COLLATE SQLSRV NOT NULL,
  Secuencia  INTEGER NOT NULL,
  IdTropa    INTEGER NULL,
  idplanilla INTEGER NULL,
  Fecha      DATETIME NULL,
  congelado  BIT NULL,
  PRIMARY KEY (NROREMITO, Secuencia)
);

-- Tables behind the restricted synonyms, as far as the program names them.
-- Accounts: clients (TipoVista 'CL') and suppliers ('PR') are accounts too,
-- seen through the views VT_CLIENTES and VT_PROVEEDORES.
CREATE TABLE MA_CUENTAS (
  CODIGO           VARCHAR(15)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  DESCRIPCION      VARCHAR(100) COLLATE SQLSRV NULL,
  CodigoOpcional   VARCHAR(15)  COLLATE SQLSRV NULL,
  TipoVista        VARCHAR(2)   COLLATE SQLSRV NULL,
  RAZON_SOCIAL     VARCHAR(100) COLLATE SQLSRV NULL,
  CONTACTO         VARCHAR(100) COLLATE SQLSRV NULL,
  NUMERO_DOCUMENTO VARCHAR(20)  COLLATE SQLSRV NULL,
  Dada_De_Baja     BIT NULL DEFAULT 0
);
CREATE INDEX IX_MA_CUENTAS_OPCIONAL ON MA_CUENTAS (CodigoOpcional);
CREATE INDEX IX_MA_CUENTAS_TIPOVISTA ON MA_CUENTAS (TipoVista);

CREATE TABLE V_TA_DEPOSITO (
  IdDeposito  VARCHAR(4)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  Descripcion VARCHAR(50) COLLATE SQLSRV NULL
);

CREATE TABLE V_TA_FAMILIAS (
  IdFamilia   VARCHAR(10) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  Descripcion VARCHAR(50) COLLATE SQLSRV NULL
);

CREATE TABLE MV_ASIENTOS (
  id      INTEGER PRIMARY KEY AUTOINCREMENT,
  Fecha   DATETIME NULL,
  CUENTA  VARCHAR(15) COLLATE SQLSRV NULL,
  DEBE    DECIMAL(18,4) NULL,
  HABER   DECIMAL(18,4) NULL,
  -- The voucher the entry belongs to and, on its first line (SECUENCIA 1),
  -- the counterparty's header account, tax number and VAT condition.
  TC         VARCHAR(5)  COLLATE SQLSRV NULL,
  SUCURSAL   VARCHAR(4)  COLLATE SQLSRV NULL,
  NUMERO     VARCHAR(16) COLLATE SQLSRV NULL,
  LETRA      VARCHAR(1)  COLLATE SQLSRV NULL,
  SECUENCIA  INTEGER NULL,
  CabCuenta  VARCHAR(15) COLLATE SQLSRV NULL,
  cabCuit    VARCHAR(20) COLLATE SQLSRV NULL,
  cabcondiva VARCHAR(2)  COLLATE SQLSRV NULL
);
CREATE INDEX IX_MV_ASIENTOS_CPTE ON MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, SECUENCIA);

CREATE TABLE AC_CUENTASDIARIO (
  CUENTA      VARCHAR(15)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  DESCRIPCION VARCHAR(100) COLLATE SQLSRV NULL
);

CREATE TABLE AC_CUENTASDIARIO_CCOSTO (
  CUENTA VARCHAR(15) COLLATE SQLSRV NOT NULL,
  CCOSTO VARCHAR(10) COLLATE SQLSRV NOT NULL,
  PRIMARY KEY (CUENTA, CCOSTO)
);

-- Restricted synonyms read by users who are not administrators. The suite
-- narrows them by its confidentiality rules; on the demo they show every row.
CREATE VIEW SS_MA_CUENTAS AS SELECT * FROM MA_CUENTAS;
CREATE VIEW SS_V_TA_DEPOSITO AS SELECT * FROM V_TA_DEPOSITO;
CREATE VIEW SS_MV_ASIENTOS AS SELECT * FROM MV_ASIENTOS;
CREATE VIEW SS_V_TA_FAMILIAS AS SELECT * FROM V_TA_FAMILIAS;
CREATE VIEW SS_V_TA_CAJAS AS SELECT * FROM V_TA_CAJAS;
CREATE VIEW SS_AC_CUENTASDIARIO AS SELECT * FROM AC_CUENTASDIARIO;
CREATE VIEW SS_AC_CUENTAS_DIARIO_CCOSTO AS SELECT * FROM AC_CUENTASDIARIO_CCOSTO;

-- ==== Articles: the article form, its codes, prices and saving ====
-- (tables shared by several subsystems are defined once, here or above)

-- Clients and suppliers; RazonSocial is the name the article form shows.
CREATE VIEW VT_CLIENTES AS
  SELECT MA_CUENTAS.*, RAZON_SOCIAL AS RazonSocial FROM MA_CUENTAS WHERE TipoVista = 'CL';
CREATE VIEW VT_PROVEEDORES AS
  SELECT MA_CUENTAS.*, RAZON_SOCIAL AS RazonSocial FROM MA_CUENTAS WHERE TipoVista = 'PR';

-- Price lists: the header names the list; one price row per list, list type
-- ('V' sale, 'C' purchase) and article, priced by class (PRECIO1..PRECIO8).
CREATE TABLE V_MA_PRECIOSCAB (
  IdLista   VARCHAR(4)   COLLATE SQLSRV NOT NULL PRIMARY KEY,
  Nombre    VARCHAR(50)  COLLATE SQLSRV NULL,
  TipoLista VARCHAR(1)   COLLATE SQLSRV NULL
);
CREATE INDEX IX_V_MA_PRECIOSCAB_T ON V_MA_PRECIOSCAB ((LTRIM(RTRIM(IdLista)) COLLATE SQLSRV));

CREATE TABLE V_MA_PRECIOS (
  IDLISTA             VARCHAR(4)   COLLATE SQLSRV NOT NULL,
  TipoLista           VARCHAR(1)   COLLATE SQLSRV NOT NULL DEFAULT 'V',
  IDARTICULO          VARCHAR(25)  COLLATE SQLSRV NOT NULL,
  NOMBRE              VARCHAR(50)  COLLATE SQLSRV NULL,
  COSTO               DECIMAL(18,4) NULL,
  PRECIO              DECIMAL(18,4) NULL,
  PRECIO1             DECIMAL(18,4) NULL,
  PRECIO2             DECIMAL(18,4) NULL,
  PRECIO3             DECIMAL(18,4) NULL,
  PRECIO4             DECIMAL(18,4) NULL,
  PRECIO5             DECIMAL(18,4) NULL,
  PRECIO6             DECIMAL(18,4) NULL,
  PRECIO7             DECIMAL(18,4) NULL,
  PRECIO8             DECIMAL(18,4) NULL,
  UTILIDAD            DECIMAL(18,4) NULL,
  IDMONEDA            VARCHAR(4)   COLLATE SQLSRV NULL,
  DESDETRIGGER        BIT NULL DEFAULT 0,
  DESCRIPCIONARTICULO VARCHAR(150) COLLATE SQLSRV NULL,
  RUBRO               VARCHAR(10)  COLLATE SQLSRV NULL,
  Idunidad            VARCHAR(4)   COLLATE SQLSRV NULL,
  IDARTICULOPROVEEDOR VARCHAR(25)  COLLATE SQLSRV NULL,  -- the supplier's code of the article
  ConIVA              BIT NULL DEFAULT 0,
  PRIMARY KEY (IDLISTA, TipoLista, IDARTICULO)
);
-- An article's row of one list is found by both columns (the saves update it so).
CREATE INDEX IX_V_MA_PRECIOS_ARTICULO ON V_MA_PRECIOS (IDARTICULO, IDLISTA);
CREATE INDEX IX_V_MA_PRECIOS_PROVEEDOR ON V_MA_PRECIOS (IDARTICULOPROVEEDOR, IDLISTA);
-- Every code the article look-up searches by has its index.
CREATE INDEX IX_V_MA_ARTICULOS_DUN ON V_MA_ARTICULOS (CodigoBarraDUN);
CREATE INDEX IX_V_MA_ARTICULOS_CB1 ON V_MA_ARTICULOS (CodigoBarra1);
CREATE INDEX IX_V_MA_ARTICULOS_CB2 ON V_MA_ARTICULOS (CodigoBarra2);
CREATE INDEX IX_V_MA_ARTICULOS_CB3 ON V_MA_ARTICULOS (CodigoBarra3);
CREATE INDEX IX_V_MA_ARTICULOS_CB4 ON V_MA_ARTICULOS (CodigoBarra4);

-- Unit equivalences: PARATODOS rows hold for every article of the unit.
CREATE TABLE S_TA_EQUIV (
  id             INTEGER PRIMARY KEY AUTOINCREMENT,
  IdArticulo     VARCHAR(25)  COLLATE SQLSRV NOT NULL,
  IdUnidad       VARCHAR(4)   COLLATE SQLSRV NOT NULL,
  IDUNIDAD_EQUIV VARCHAR(4)   COLLATE SQLSRV NOT NULL,
  Coeficiente    DECIMAL(18,6) NULL,
  PARATODOS      BIT NULL DEFAULT 0
);
CREATE INDEX IX_S_TA_EQUIV_ARTICULO ON S_TA_EQUIV (IdArticulo);
CREATE INDEX IX_S_TA_EQUIV_UNIDAD ON S_TA_EQUIV (IdUnidad);
CREATE INDEX IX_S_TA_EQUIV_UNIDAD_EQUIV ON S_TA_EQUIV (IDUNIDAD_EQUIV);

-- Rubros, brands (article types) and units, coded in 4 characters.
CREATE TABLE V_TA_RUBROS (
  idrubro     VARCHAR(4)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  descripcion VARCHAR(50) COLLATE SQLSRV NULL,
  pesable     BIT NULL DEFAULT 0  -- the rubro's articles are weighed
);
CREATE INDEX IX_V_TA_RUBROS_T ON V_TA_RUBROS ((LTRIM(RTRIM(idrubro)) COLLATE SQLSRV));
CREATE INDEX IX_V_TA_RUBROS_DESC ON V_TA_RUBROS (descripcion);

CREATE TABLE V_TA_TipoArticulo (
  idTipo      VARCHAR(4)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  descripcion VARCHAR(50) COLLATE SQLSRV NULL
);
CREATE INDEX IX_V_TA_TIPOARTICULO_T ON V_TA_TipoArticulo ((LTRIM(RTRIM(idTipo)) COLLATE SQLSRV));
CREATE INDEX IX_V_TA_TIPOARTICULO_DESC ON V_TA_TipoArticulo (descripcion);

CREATE TABLE V_TA_UNIDAD (
  idunidad    VARCHAR(4)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  descripcion VARCHAR(50) COLLATE SQLSRV NULL
);
CREATE INDEX IX_V_TA_UNIDAD_T ON V_TA_UNIDAD ((LTRIM(RTRIM(idunidad)) COLLATE SQLSRV));
CREATE INDEX IX_V_TA_UNIDAD_DESC ON V_TA_UNIDAD (descripcion);

CREATE INDEX IX_V_TA_FAMILIAS_T ON V_TA_FAMILIAS ((LTRIM(RTRIM(IdFamilia)) COLLATE SQLSRV));
CREATE INDEX IX_MA_CUENTAS_T ON MA_CUENTAS ((LTRIM(RTRIM(CODIGO)) COLLATE SQLSRV));

-- ==== Query and look-up forms ====
-- Pairs of equivalent articles (either column names the article).
CREATE TABLE b_articulos_equivalencias (
  IdArticulo1 VARCHAR(25) COLLATE SQLSRV NOT NULL,
  IdArticulo2 VARCHAR(25) COLLATE SQLSRV NOT NULL
);
CREATE INDEX IX_B_ART_EQUIV_1 ON b_articulos_equivalencias (IdArticulo1);
CREATE INDEX IX_B_ART_EQUIV_2 ON b_articulos_equivalencias (IdArticulo2);

-- Stock per article in units.
CREATE TABLE Stk_Stock_UDKG (
  IDArticulo VARCHAR(25)   COLLATE SQLSRV NOT NULL PRIMARY KEY,
  CantidadUD DECIMAL(18,4) NULL,
  CantidadKG DECIMAL(18,4) NULL
);
-- The similar-articles panel meets the equivalent articles, their stock and
-- brand by code without regard to case or accents.
CREATE INDEX IX_V_MA_ARTICULOS_ID_AI ON V_MA_ARTICULOS (IdArticulo COLLATE SQLSRV_AI);
CREATE INDEX IX_STK_STOCK_UDKG_AI ON Stk_Stock_UDKG (IDArticulo COLLATE SQLSRV_AI);

-- Stock per article and deposit, and the articles with their stock as the
-- look-ups list them (an article without a stock row shows no deposit).
CREATE TABLE stock (
  IdArticulo  VARCHAR(25)   COLLATE SQLSRV NOT NULL,
  Deposito    VARCHAR(4)    COLLATE SQLSRV NOT NULL,
  Stock       DECIMAL(18,4) NULL,
  PuntoPedido DECIMAL(18,4) NULL,
  PRIMARY KEY (IdArticulo, Deposito)
);
CREATE VIEW STK_MA_ARTICULOS AS
  SELECT a.*, s.Deposito AS Deposito, s.Stock AS Stock, s.PuntoPedido AS PuntoPedido
  FROM V_MA_ARTICULOS a LEFT JOIN stock s ON s.IdArticulo = a.IdArticulo;

-- Articles with the description of their type (the brand) and first price.
CREATE VIEW VT_RubroTipoArtDesc AS
  SELECT a.IDARTICULO AS IDARTICULO, t.descripcion AS DescrTipo, a.Precio1 AS Precio1
  FROM V_MA_ARTICULOS a LEFT JOIN V_TA_TipoArticulo t ON t.idTipo = a.IdTipo;

-- Tables the look-ups read: contacts, streets and localities, consignees
-- (their key is Cliente + Codigo + Sucursal, each stored padded to 4, 16 and
-- 6 characters), e-mail events, technicians, sellers, tasks, positions and
-- cost centres.
CREATE TABLE MA_CONTACTOS (
  idContacto        INTEGER PRIMARY KEY,
  Nombre_y_Apellido VARCHAR(100) COLLATE SQLSRV NULL,
  Domicilio         VARCHAR(100) COLLATE SQLSRV NULL,
  Localidad         VARCHAR(60)  COLLATE SQLSRV NULL,
  Telefono          VARCHAR(30)  COLLATE SQLSRV NULL
);
CREATE TABLE VT_MAPINFO_CALLES (
  STREET    VARCHAR(100) COLLATE SQLSRV NOT NULL,
  LOCALIDAD VARCHAR(60)  COLLATE SQLSRV NULL
);
CREATE TABLE MAPINFO_LOCALIDADES (
  LOCALIDAD  VARCHAR(60) COLLATE SQLSRV NOT NULL,
  PARTIDO    VARCHAR(60) COLLATE SQLSRV NULL,
  Cod_postal VARCHAR(10) COLLATE SQLSRV NULL
);
CREATE TABLE MA_DESTINATARIOS (
  Cliente   VARCHAR(4)   COLLATE SQLSRV NOT NULL,
  Codigo    VARCHAR(16)  COLLATE SQLSRV NOT NULL,
  Sucursal  VARCHAR(6)   COLLATE SQLSRV NOT NULL,
  Nombre    VARCHAR(100) COLLATE SQLSRV NULL,
  Domicilio VARCHAR(100) COLLATE SQLSRV NULL,
  PRIMARY KEY (Cliente, Codigo, Sucursal)
);
CREATE TABLE V_MA_EMAIL (
  EVENTO      VARCHAR(50)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  Descripcion VARCHAR(100) COLLATE SQLSRV NULL,
  Email       VARCHAR(100) COLLATE SQLSRV NULL
);
CREATE TABLE V_TA_TECNICOS (
  IDTECNICO VARCHAR(10)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  NOMBRE    VARCHAR(100) COLLATE SQLSRV NULL
);
CREATE TABLE V_TA_VENDEDORES (
  IDVENDEDOR VARCHAR(10)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  NOMBRE     VARCHAR(100) COLLATE SQLSRV NULL
);
CREATE TABLE V_TA_TAREAS (
  IdTarea     VARCHAR(10)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  Descripcion VARCHAR(100) COLLATE SQLSRV NULL
);
CREATE TABLE MA_POSICIONES (
  IDPOSICION  VARCHAR(10)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  DESCRIPCION VARCHAR(100) COLLATE SQLSRV NULL
);
CREATE TABLE TA_CCOSTO (
  CODIGO      VARCHAR(10)  COLLATE SQLSRV NOT NULL PRIMARY KEY,
  DESCRIPCION VARCHAR(100) COLLATE SQLSRV NULL
);

-- Articles the operator reports as missing stock from a pick list (F12).
CREATE TABLE V_MV_FALTANTES (
  ID          INTEGER PRIMARY KEY AUTOINCREMENT,
  FechaHora   DATETIME NULL,
  IdArticulo  VARCHAR(25)  COLLATE SQLSRV NULL,
  Descripcion VARCHAR(150) COLLATE SQLSRV NULL,
  Usuario     VARCHAR(50)  COLLATE SQLSRV NULL
);

-- ==== Product information and pictures ====

-- ==== Company-group replication ====
-- Points of sale are V_TA_TPV (above); the group's settings are GRP_* rows of
-- TA_CONFIGURACION.

-- ==== Tax-agency files ====

-- Sales VAT book: one row a sales voucher, with its VAT, gross-income
-- retention (Liva_Ret_IBtos) and perception (Liva_Ret_Perc) amounts.
CREATE TABLE LibroIvaVentas (
  Fecha             DATETIME NULL,
  TC                VARCHAR(5)   COLLATE SQLSRV NOT NULL,
  Sucursal          VARCHAR(4)   COLLATE SQLSRV NOT NULL,
  Numero            VARCHAR(16)  COLLATE SQLSRV NOT NULL,
  letra             VARCHAR(1)   COLLATE SQLSRV NOT NULL,
  CUENTA            VARCHAR(15)  COLLATE SQLSRV NULL,
  CabNombre         VARCHAR(100) COLLATE SQLSRV NULL,
  UNegocio          VARCHAR(4)   COLLATE SQLSRV NULL,
  fechasubdiario    DATETIME NULL,
  LIVA_TOTAL        DECIMAL(18,4) NULL,
  liva_impnetograv  DECIMAL(18,4) NULL,
  LIVA_ImpNetoNGrav DECIMAL(18,4) NULL,
  Liva_ImpIva       DECIMAL(18,4) NULL,
  Liva_ImpIva2      DECIMAL(18,4) NULL,
  Liva_ImpIva3      DECIMAL(18,4) NULL,
  Liva_ImpIva4      DECIMAL(18,4) NULL,
  Liva_Ret_IBtos    DECIMAL(18,4) NULL,
  Liva_Ret_Perc     DECIMAL(18,4) NULL
);
CREATE INDEX IX_LibroIvaVentas_Fecha ON LibroIvaVentas (Fecha);
CREATE INDEX IX_LibroIvaVentas_Cpte ON LibroIvaVentas (TC, Sucursal, Numero, letra);

-- Accounts' additional data: document type and number, VAT condition.
CREATE TABLE MA_CUENTASADIC (
  CODIGO           VARCHAR(15) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  DOCUMENTO_TIPO   VARCHAR(2)  COLLATE SQLSRV NULL,
  NUMERO_DOCUMENTO VARCHAR(20) COLLATE SQLSRV NULL,
  IVA              VARCHAR(2)  COLLATE SQLSRV NULL,
  RETGAN_NROINS    VARCHAR(20) COLLATE SQLSRV NULL
);

-- Accounts' gross-income situation.
CREATE TABLE MA_CUENTASOBS (
  Codigo        VARCHAR(15) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  SituacionIB   VARCHAR(2)  COLLATE SQLSRV NULL,
  NroConstancia VARCHAR(20) COLLATE SQLSRV NULL,
  Convenio      VARCHAR(5)  COLLATE SQLSRV NULL
);

-- Transport code (COT): the trip of a voucher (one or more header rows and
-- their product lines), the provinces, and the codes the agency issued.
CREATE TABLE MV_COT_CAB (
  TC                            VARCHAR(5)   COLLATE SQLSRV NOT NULL,
  IdComprobante                 VARCHAR(20)  COLLATE SQLSRV NOT NULL,
  IDCOMPLEMENTO                 INTEGER NOT NULL DEFAULT 0,
  Secuencia                     INTEGER NOT NULL DEFAULT 1,
  Fecha_Emision                 DATETIME NULL,
  Destinatario_RazonSocial      VARCHAR(100) COLLATE SQLSRV NULL,
  Destinatario_RazonSocial_1    VARCHAR(100) COLLATE SQLSRV NULL,
  IVA                           VARCHAR(2)   COLLATE SQLSRV NULL,
  Importe                       DECIMAL(18,4) NULL,
  CUIT_CPTE                     VARCHAR(20)  COLLATE SQLSRV NULL,
  CUIT_Empresa                  VARCHAR(20)  COLLATE SQLSRV NULL,
  Destinatario_Calle            VARCHAR(100) COLLATE SQLSRV NULL,
  Destinatario_Calle_1          VARCHAR(100) COLLATE SQLSRV NULL,
  Destinatario_Domicilio_Numero VARCHAR(10)  COLLATE SQLSRV NULL,
  Destinatario_CP               VARCHAR(10)  COLLATE SQLSRV NULL,
  Destinatario_CP_1             VARCHAR(10)  COLLATE SQLSRV NULL,
  Destinatario_Localidad        VARCHAR(100) COLLATE SQLSRV NULL,
  Destinatario_Localidad_1      VARCHAR(100) COLLATE SQLSRV NULL,
  Destinatario_Provincia        VARCHAR(10)  COLLATE SQLSRV NULL,
  Destinatario_Provincia_1      VARCHAR(10)  COLLATE SQLSRV NULL,
  Patente_Vehiculo              VARCHAR(20)  COLLATE SQLSRV NULL,
  PRIMARY KEY (TC, IdComprobante, IDCOMPLEMENTO, Secuencia)
);

CREATE TABLE MV_COT_DET (
  TC                  VARCHAR(5)   COLLATE SQLSRV NOT NULL,
  IdComprobante       VARCHAR(20)  COLLATE SQLSRV NOT NULL,
  IDCOMPLEMENTO       INTEGER NOT NULL DEFAULT 0,
  Secuencia           INTEGER NOT NULL,
  CodArt_ARBA         VARCHAR(20)  COLLATE SQLSRV NULL,
  Codigo_Interno      VARCHAR(20)  COLLATE SQLSRV NULL,
  UDMEDIDA            VARCHAR(20)  COLLATE SQLSRV NULL,
  Propio_UnidadMedida VARCHAR(20)  COLLATE SQLSRV NULL,
  CANTIDAD            DECIMAL(18,4) NULL,
  Descripcion         VARCHAR(100) COLLATE SQLSRV NULL,
  PRIMARY KEY (TC, IdComprobante, IDCOMPLEMENTO, Secuencia)
);

CREATE TABLE TA_ESTADOS (
  Codigo      VARCHAR(10) COLLATE SQLSRV NOT NULL PRIMARY KEY,
  DESCRIPCION VARCHAR(50) COLLATE SQLSRV NULL
);

CREATE TABLE V_MV_CPTE_COT (
  TC            VARCHAR(5)  COLLATE SQLSRV NOT NULL,
  IDCOMPROBANTE VARCHAR(20) COLLATE SQLSRV NOT NULL,
  IDCOMPLEMENTO INTEGER NOT NULL DEFAULT 0,
  FECHA         DATETIME NULL,
  NROCOT        VARCHAR(30) COLLATE SQLSRV NOT NULL,
  PRIMARY KEY (TC, IDCOMPROBANTE, IDCOMPLEMENTO, NROCOT)
);
