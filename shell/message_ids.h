#pragma once
// Numbers of the module's texts in the message catalog, grouped as the
// catalog file groups them. Every text the module shows, prints or logs is
// looked up by one of these.

// Import dialog: title and captions.
inline constexpr int kMsgTitle = 1000;
inline constexpr int kMsgFileLabel = 1001;
inline constexpr int kMsgPartsListLabel = 1002;
inline constexpr int kMsgPrefixLabel = 1003;
inline constexpr int kMsgNetworkGroup = 1010;
inline constexpr int kMsgCreateNew = 1011;
inline constexpr int kMsgAddToExisting = 1012;
inline constexpr int kMsgRename = 1013;
inline constexpr int kMsgStylesGroup = 1020;
inline constexpr int kMsgPipeStyleLabel = 1021;
inline constexpr int kMsgStructureStyleLabel = 1022;
inline constexpr int kMsgUpdatesLabel = 1031;

// Overview of updates: structures.
inline constexpr int kMsgStructureNew = 1041;
inline constexpr int kMsgStructureRenamed = 1042;
inline constexpr int kMsgStructureElsewhere = 1043;
inline constexpr int kMsgStructureBottom = 1044;
inline constexpr int kMsgStructureSize = 1045;
inline constexpr int kMsgStructurePosition = 1046;

// Overview of updates: pipes.
inline constexpr int kMsgPipeNew = 1051;
inline constexpr int kMsgPipeRenamed = 1052;
inline constexpr int kMsgPipeStartMoved = 1053;
inline constexpr int kMsgPipeEndMoved = 1054;
inline constexpr int kMsgPipeStartInvert = 1055;
inline constexpr int kMsgPipeEndInvert = 1056;
inline constexpr int kMsgPipeSlope = 1057;
inline constexpr int kMsgPipeSize = 1058;

// Overview of updates: what the import cannot do.
inline constexpr int kMsgPipeCatalogMissing = 1060;
inline constexpr int kMsgStructureCatalogMissing = 1061;
inline constexpr int kMsgCatalogUnreadable = 1062;
inline constexpr int kMsgCatalogNotCatalog = 1063;
inline constexpr int kMsgCatalogOtherUnits = 1064;
inline constexpr int kMsgCatalogOtherDomain = 1065;
inline constexpr int kMsgCatalogNoProfile = 1066;
inline constexpr int kMsgCatalogNoValue = 1067;
inline constexpr int kMsgCatalogTriedJoin = 1068;
inline constexpr int kMsgPipeNoSizeInList = 1069;
inline constexpr int kMsgPipeNoSection = 1070;
inline constexpr int kMsgStructureNoSizeInList = 1071;
inline constexpr int kMsgStructureTooShallow = 1072;
inline constexpr int kMsgStructureTooDeep = 1073;
inline constexpr int kMsgStructureInvertAboveCover = 1074;

// Overview of updates and import log: records of the file that the import
// merges into earlier records.
inline constexpr int kMsgPipeNumberClash = 1080;
inline constexpr int kMsgPipeEndsClash = 1081;
inline constexpr int kMsgStructurePositionClash = 1082;
inline constexpr int kMsgStructureValuesClash = 1083;
inline constexpr int kMsgPipeNumberMerged = 1084;
inline constexpr int kMsgPipeEndsMerged = 1085;
inline constexpr int kMsgStructurePositionMerged = 1086;
inline constexpr int kMsgStructureValuesMerged = 1087;

// Overview of updates: what the plan does beyond the comparison, and the
// target's items the file does not hold.
inline constexpr int kMsgPipeNameRenamed = 1090;
inline constexpr int kMsgPipeInOtherNetwork = 1091;
inline constexpr int kMsgStructureInOtherNetwork = 1092;
inline constexpr int kMsgPipeNotInFile = 1093;
inline constexpr int kMsgStructureNotInFile = 1094;
inline constexpr int kMsgPipeSmallerSize = 1095;
inline constexpr int kMsgStructureSmallerSize = 1096;

// Choosing and checking the exchange file.
inline constexpr int kMsgFileFilter = 1101;
inline constexpr int kMsgNoPipes = 1102;
inline constexpr int kMsgFileCannotOpen = 1103;
inline constexpr int kMsgFileNotRegular = 1104;
inline constexpr int kMsgFileTooLarge = 1105;
inline constexpr int kMsgFileCannotRead = 1106;
inline constexpr int kMsgFileEmpty = 1107;
inline constexpr int kMsgFileXmlBroken = 1108;
inline constexpr int kMsgFileHeaderCutOff = 1109;
inline constexpr int kMsgFileRecordCutOff = 1110;
inline constexpr int kMsgIncompleteLeftOut = 1111;
inline constexpr int kMsgIncompleteNothingLeft = 1112;
inline constexpr int kMsgIncompleteXmlPipe = 1113;
inline constexpr int kMsgIncompleteXmlStructure = 1114;
inline constexpr int kMsgIncompleteTextPipe = 1115;
inline constexpr int kMsgIncompleteTextStructure = 1116;
inline constexpr int kMsgIncompletePipeEnd = 1117;
inline constexpr int kMsgIncompleteStructureInvert = 1118;
inline constexpr int kMsgIncompleteMore = 1119;

// Progress meter labels.
inline constexpr int kMsgAnalysisMeter = 1201;
inline constexpr int kMsgStructureMeter = 1202;
inline constexpr int kMsgPipeMeter = 1203;

// Checks of the dialog entries.
inline constexpr int kMsgNameEmpty = 1250;
inline constexpr int kMsgNameTaken = 1251;
inline constexpr int kMsgNetworkNotFound = 1253;
inline constexpr int kMsgNoPartsList = 1254;
inline constexpr int kMsgNothingPlacedNoCatalog = 1256;
inline constexpr int kMsgNothingPlacedNoSize = 1257;
inline constexpr int kMsgChooseFileFirst = 1258;

// Base of the generated names of unnamed downstream structures.
inline constexpr int kMsgDownstreamNameBase = 1255;

// Command line and log: pipes.
inline constexpr int kMsgPipeNotPlaced = 1300;
inline constexpr int kMsgPipeNoSize = 1302;
inline constexpr int kMsgPipeRoundMisfit = 1351;
inline constexpr int kMsgPipeRectMisfit = 1352;
inline constexpr int kMsgPipeStartOpen = 1353;
inline constexpr int kMsgPipeEndOpen = 1354;

// Command line and log: structures and names.
inline constexpr int kMsgStructNoSize = 1402;
inline constexpr int kMsgStructRoundMisfit = 1451;
inline constexpr int kMsgStructBoxMisfit = 1452;
inline constexpr int kMsgStructLevels = 1453;
// Command line and log: why a structure or pipe could not be placed as asked.
inline constexpr int kMsgStructTooShallowReason = 1460;
inline constexpr int kMsgStructTooDeepReason = 1461;
inline constexpr int kMsgPipeNoCatalogReason = 1462;
inline constexpr int kMsgStructNoCatalogReason = 1463;
inline constexpr int kMsgStructNotCreated = 1502;
inline constexpr int kMsgNameRefused = 1506;
inline constexpr int kMsgTargetNetworkMissing = 1510;

// The record of an import run: the log file's header and counts, and the
// command-line report of a log or report file that could not be written.
inline constexpr int kMsgLogRunTime = 1600;
inline constexpr int kMsgLogExchangeFile = 1601;
inline constexpr int kMsgLogTargetNetwork = 1602;
inline constexpr int kMsgLogPartsList = 1603;
inline constexpr int kMsgLogStructureCounts = 1604;
inline constexpr int kMsgLogPipeCounts = 1605;
inline constexpr int kMsgRecordNotCreated = 1606;
inline constexpr int kMsgRecordCutShort = 1607;
