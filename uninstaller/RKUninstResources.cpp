#include "uninstaller/RKUninstResources.h"

#include "platform/RKSysDebug.h"
#include "platform/RKSysDialog.h"
#include "platform/RKSysDialogTemplate.h"
#include "platform/RKSysResource.h"

// The icon file, drawn by resources/make_icon.py at build time.
extern const uint8_t kRKSetupIcon[];
extern const size_t kRKSetupIconSize;

namespace RKUninstResourcesImpl {

// File and product version 1.0.0.3; a Windows application.
constexpr RKSysFixedFileInfo kVersion = {0x00010000u, 0x00000003u, 0x00010000u, 0x00000003u, 0, 0x00040004u, 1};

// Asks for the version 6 common controls (the list view's report look).
constexpr char kManifest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\r\n"
    "<assemblyIdentity version=\"1.0.0.3\" processorArchitecture=\"*\" name=\"Brenvale.RKSetup\" type=\"win32\"/>\r\n"
    "<description>Uninstall</description>\r\n"
    "<dependency><dependentAssembly>\r\n"
    "<assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""
    " processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>\r\n"
    "</dependentAssembly></dependency>\r\n"
    "</assembly>\r\n";

// Texts are code page 1252.
const RKSysStringEntry kEnglish[] = {
    {1, "Uninstall"},
    {2, "No product was specified to be uninstalled."},
    {3, "Unknown Exception!"},
    {4, "Are you sure you want to completely remove '%s' from your system?"},
    {5, "Error reading from the system registry"},
    {6, "Could not delete the file (read only?)"},
    {7, "File not found"},
    {8, "'%s' has been successfully uninstalled."},
    {9, "'%s' has been uninstalled\n\nThere were problems removing some files.  Click \"Details\" for more information."},
    {10, "Uninstall Error Log Files (*.log)|*.log|All Files (*.*)|*.*||"},
    {11, "Brenvale Uninstall Error Log\r\n\r\nLog for: %s\r\nWritten: %s\r\n\r\n"},
    {12, "File: %s\tError: %s\r\n"},
    {13, "Error log saved as: %s"},
    {14, "&Details"},
    {15, "&Save"},
    {16, "%s is read-only.\n\nDo you want to delete it anyway?"},
};

const RKSysStringEntry kItalian[] = {
    {1, "Disinstalla"},
    {2, "Nessun prodotto specificato per l'installazione."},
    {3, "Eccezione sconosciuta!"},
    {4, "Rimuovere completamente '%s' dal sistema?"},
    {5, "Errore durante la lettura del registro di sistema"},
    {6, "Impossibile eliminare il file (potrebbe essere un file di sola lettura)"},
    {7, "Impossibile trovare il file"},
    {8, "Disinstallazione di '%s' completata."},
    {9, "'%s' disinstallato\n\nSi sono verificati problemi durante la rimozione di alcuni file. Per ulteriori "
        "informazioni, scegliere \"Dettagli\"."},
    {10, "File del registro errori di disinstallazione (*.log)|*.log|Tutti i file (*.*)|*.*||"},
    {11, "Registro errori di disinstallazione di Brenvale\r\n\r\nRegistro di: %s\r\nscritto: %s\r\n\r\n"},
    {12, "File: %s\terrore: %s\r\n"},
    {13, "Registro errori salvato come: %s"},
    {14, "&Dettagli"},
    {15, "&Salva"},
    {16, "%s is read-only.\n\nDo you want to delete it anyway?"},
};

const RKSysStringEntry kPortugueseBrazil[] = {
    {1, "Desinstalar"},
    {2, "N\xe3o foi especificado nenhum produto para ser desinstalado."},
    {3, "Exce\xe7\xe3o Desconhecida!"},
    {4, "Tem certeza de que deseja remover '%s' de seu sistema?"},
    {5, "Erro na leitura do registro do sistema"},
    {6, "N\xe3o foi poss\xedvel eliminar o arquivo (somente leitura?)"},
    {7, "Arquivo n\xe3o encontrado"},
    {8, "'%s' foi desinstalado com sucesso."},
    {9, "'%s' foi desinstalado\n\nHouve problemas ao remover alguns arquivos.  Clicar \"Details\" para mais "
        "informa\xe7\xf5"
        "es."},
    {10, "Desinstalar Arquivos de Erro Log (*.log)|*.log|Todos Arquivos (*.*)|*.*||"},
    {11, "Erro de Desinstala\xe7\xe3o Brenvale Log\r\n\r\nLog para: %s\r\nGravado: %s\r\n\r\n"},
    {12, "Arquivo: %s\tErro: %s\r\n"},
    {13, "Arquivo de erros salvo como: %s"},
    {14, "&Detalhes"},
    {15, "&Salvar"},
    {16, "%s is read-only.\n\nDo you want to delete it anyway?"},
};

constexpr int kTextCount = static_cast<int>(sizeof kEnglish / sizeof kEnglish[0]);
static_assert(sizeof kItalian == sizeof kEnglish && sizeof kPortugueseBrazil == sizeof kEnglish);

// Progress window (English, United Kingdom).
const RKSysDialogTemplate kProgressDialog = {
    "Uninstall",
    0x80C808C0u, // popup, caption, system menu, modal frame, centred, set-font
    0, 0, 186, 71, "MS Sans Serif", 8,
    {
        {RK_IDCANCEL, "Button", "Cancel", RK_BS_PUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 67, 49, 50, 14},
        {1006, "Static", "", RK_SS_LEFT | RK_WS_VISIBLE, 7, 7, 172, 13},
        {1007, "Button", "Progress goes here!", RK_BS_GROUPBOX, 7, 23, 172, 15},
    },
};

// Finished dialog (English, United Kingdom).
const RKSysDialogTemplate kFinishedDialog = {
    "Uninstall",
    0x80C800C0u, // popup, caption, system menu, modal frame, set-font
    0, 0, 257, 234, "MS Sans Serif", 8,
    {
        {-1, "Static", "#103", RK_SS_ICON | RK_WS_VISIBLE, 7, 15, 21, 20},
        {1001, "Static", "Message text here", RK_SS_LEFT | RK_WS_VISIBLE, 34, 7, 216, 36},
        {RK_IDOK, "Button", "&OK", RK_BS_DEFPUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 200, 46, 50, 14},
        {1000, "Button", "&Details", RK_BS_PUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 143, 46, 50, 14},
        {1002, "SysListView32", "List1", 0x50818001u, 7, 67, 243, 142},
        {1003, "Button", "&Save", RK_BS_PUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 200, 214, 50, 14},
        {1005, "Static", "", RK_SS_LEFT | RK_WS_VISIBLE, 7, 211, 191, 16},
    },
};

} // namespace RKUninstResourcesImpl

void RKUninstRegisterResources(RKSysInstance instance)
{
    using namespace RKUninstResourcesImpl;
    RKSysRegisterStrings(instance, kEnglish, kTextCount, RK_LANG_ENGLISH);
    RKSysRegisterStrings(instance, kItalian, kTextCount, RK_LANG_ITALIAN);
    RKSysRegisterStrings(instance, kPortugueseBrazil, kTextCount, RK_LANG_PORTUGUESE_BRAZIL);
    RKSysRegisterDialogTemplate(instance, 102, &kFinishedDialog);
    RKSysRegisterDialogTemplate(instance, 103, &kProgressDialog);
    RKSysRegisterResource(instance, RK_RT_ICON_FILE, 103, kRKSetupIcon, kRKSetupIconSize);
    static uint8_t version[128];
    static const size_t versionSize = RKSysBuildVersionBlock(kVersion, version, sizeof version);
    RKSysRegisterResource(instance, RK_RT_VERSION, 1, version, versionSize);
    RKSysRegisterResource(instance, RK_RT_MANIFEST, 1, kManifest, sizeof kManifest - 1);
}
