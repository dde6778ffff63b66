// The list screen of the model page: load a model, copy the model to a
// slot, load a template, choose the model's icon, load a main-page layout.
// Every entry's text and file are read once when the screen opens.
#include <algorithm>
#include <array>
#include <cstring>

#include "config/display.h"
#include "config/ini.h"
#include "config/language.h"
#include "config/model_file.h"
#include "config/model_format.h"
#include "config/tx.h"
#include "graphics/lcd_gfx.h"
#include "mixer/mixer.h"
#include "pages/model_page.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "platform/files.h"
#include "platform/notice.h"
#include "platform/printf.h"
#include "platform/strings.h"
#include "protocol/protocol.h"

namespace {

using model_file::ICON_DIR;
using model_file::ICON_DIR_LEN;
using model_file::NO_ICON;
using FileName = std::array<char, DIRENT_NAME_LEN + 1>;

ModelListObjects &gui = gui_objs.u.model.list;
ModelPageState &mp = pagemem.model;

// The list covers x 88 to 287 and y 40 to 263, so the preview at x 292 starts 4 pixels clear of
// it. The 24-pixel action button ends at y 28, above the list.
constexpr uint16_t CANCEL_X = 272, ACTION_X = 376, BUTTON_Y = 4;
constexpr uint16_t LIST_X = 88, LIST_Y = 40, LIST_W = 200, LIST_H = 224;
constexpr uint16_t PREVIEW_X = 292, PREVIEW_Y = 88;
// An entry's text stays inside the list, its scroll bar and margins left.
constexpr uint16_t TEXT_ROOM = LIST_W - SCROLLBAR_WIDTH - 8;

// What a model or template file says of itself.
struct FileInfo {
    // Empty when the file gives no name; the callers then show a substitute text.
    char name[MODEL_NAME_LEN];
    // The value as written in the file, not yet a path; icon_of turns it into one.
    char icon[MODEL_ICON_LEN];
    unsigned type;
};

// Returns 1 for unknown keys too, so they don't stop the parse. "name" and "template" fill the
// same field, and a repeated key overwrites the earlier value.
int info_key(void *user, const char *section, const char *key, const char *value) {
    FileInfo &info = *static_cast<FileInfo *>(user);
    // Only keys ahead of the first section describe the file itself; a "name" inside a section
    // must not replace it.
    if (section[0]) return 1;
    if (!strcasecmp(key, "name") || !strcasecmp(key, "template"))
        strlcpy(info.name, value, sizeof(info.name));
    else if (!strcasecmp(key, "icon"))
        strlcpy(info.icon, value, sizeof(info.icon));
    else if (!strcasecmp(key, "type"))
        info.type = CONFIG_ParseModelType(value);
    return 1;
}

// False when the file cannot be read (it is there but unusable, or gone).
bool read_info(const char *path, FileInfo *info) {
    *info = {};
    // Set before parsing, so a file without a type key still leads to a valid type icon.
    info->type = MODELTYPE_PLANE;
    IniOutcome outcome{};
    return CONFIG_IniParse(path, info_key, info, &outcome) >= 0 && !outcome.unusable;
}

void model_path(char *buf, size_t len, int number) {
    tfp_snprintf(buf, len, "models/model%d.ini", number);
}

// Tries the file's own icon, then the icon of its model type, then NO_ICON. The result may point
// into the static buffer, which the next call overwrites, so it has to be copied at once, as
// add_entry does.
const char *icon_of(const FileInfo &info) {
    static char path[LIST_TEXT_LEN];
    if (info.icon[0] && CONFIG_ParseIconName(path, sizeof(path), info.icon) && fexists(path))
        return path;
    const char *icon = CONFIG_GetIcon(info.type);
    return fexists(icon) ? icon : NO_ICON;
}

// Appends copies of both strings, so callers may reuse their buffers. Once the list is full,
// further entries are dropped silently.
void add_entry(const char *text, const char *file) {
    if (mp.entries >= MAX_LIST_ENTRIES) return;
    ModelListEntry &e = mp.entry[mp.entries++];
    strlcpy(e.text, text, sizeof(e.text));
    MODELPAGE_FitText(e.text, sizeof(e.text), GUI_ListBoxFont(), TEXT_ROOM);
    strlcpy(e.file, file, sizeof(e.file));
}

// Model slots from 1 while their files exist; the current model as it is
// in memory, the others as their files say. Copying may also go to the
// first free slot.
void list_models(bool with_free_slot) {
    char path[LIST_TEXT_LEN], text[LIST_TEXT_LEN];
    int current = CONFIG_GetCurrentModel();
    int n = 1;
    // Every existing slot gets an entry, even an unreadable one, because act_on_choice takes the
    // index plus one as the slot number. If slot 2 were skipped, choosing slot 3 would load slot
    // 2.
    for (; n <= (int)MAX_LIST_ENTRIES; n++) {
        model_path(path, sizeof(path), n);
        if (!fexists(path)) break;
        FileInfo info;
        if (n == current) {
            tfp_snprintf(text, sizeof(text), "%d: %s%s", n, Model.name,
                         CONFIG_IsModelChanged() ? _tr(" (unsaved)") : "");
            add_entry(text, CONFIG_GetCurrentIcon());
        } else if (read_info(path, &info)) {
            tfp_snprintf(text, sizeof(text), "%d: %s", n, info.name[0] ? info.name : "NONE");
            add_entry(text, icon_of(info));
        } else {
            tfp_snprintf(text, sizeof(text), "%d: NONE", n);
            add_entry(text, NO_ICON);
        }
    }
    // The loop left n at the first missing slot, so its entry also sits at index n - 1. With all
    // slots in use n is MAX_LIST_ENTRIES + 1 and there is no free slot to offer.
    if (with_free_slot && n <= (int)MAX_LIST_ENTRIES) {
        tfp_snprintf(text, sizeof(text), "%d: %s", n, _tr("(empty)"));
        add_entry(text, NO_ICON);
    }
}

// The name must be longer than the suffix, which rules out a bare ".ini" and keeps n - s from
// wrapping. For "a.ini" n is 5 and s is 4, so the comparison starts at index 1. Case is ignored.
bool has_suffix(const char *name, const char *suffix) {
    size_t n = strlen(name), s = strlen(suffix);
    return n > s && strcasecmp(name + n - s, suffix) == 0;
}

// The files of a folder with the suffix, sorted by name so that the list
// reads the same on every file system.
unsigned list_files(const char *folder, const char *suffix, FileName *names, unsigned max) {
    unsigned count = 0;
    char name[DIRENT_NAME_LEN + 1];
    if (!FS_OpenDir(folder)) return 0;
    // The count is tested first, so nothing is written past max names. Names starting with a dot
    // are passed over, which includes "." and "..".
    while (count < max && FS_ReadDir(name))
        if (name[0] != '.' && has_suffix(name, suffix))
            strlcpy(names[count++].data(), name, sizeof(name));
    FS_CloseDir();
    // Byte order, so capitals come before small letters: "B.ini" precedes "a.ini".
    std::sort(names, names + count,
              [](const FileName &a, const FileName &b) { return strcmp(a.data(), b.data()) < 0; });
    return count;
}

// Templates and layouts: "%d: NAME" from the file's own name key.
void list_named_files(const char *folder, const char *dir_prefix) {
    static FileName names[MAX_LIST_ENTRIES];
    unsigned count = list_files(folder, ".ini", names, MAX_LIST_ENTRIES);
    char path[LIST_TEXT_LEN], text[LIST_TEXT_LEN];
    for (unsigned i = 0; i < count; i++) {
        tfp_snprintf(path, sizeof(path), "%s%s", dir_prefix, names[i].data());
        FileInfo info;
        bool read = read_info(path, &info);
        // A file that is unreadable or nameless stays in the list under its file name. The number
        // is the position in the list, not part of the file's name.
        tfp_snprintf(text, sizeof(text), "%d: %s", i + 1,
                     read && info.name[0] ? _tr(info.name) : names[i].data());
        // Stored without the folder; act_on_choice relies on that for both templates and layouts.
        add_entry(text, names[i].data());
    }
}

// Layouts, then every model's layout, marked "(M)".
void list_layouts() {
    // Has to run first, as the numbering below continues from mp.entries: after three layout files
    // the first model reads "4: NAME (M)".
    list_named_files("layout", "layout/");
    char path[LIST_TEXT_LEN], text[LIST_TEXT_LEN];
    for (int n = 1; n <= (int)MAX_LIST_ENTRIES; n++) {
        model_path(path, sizeof(path), n);
        if (!fexists(path)) break;
        FileInfo info;
        bool read = n == CONFIG_GetCurrentModel() || read_info(path, &info);
        const char *name = n == CONFIG_GetCurrentModel() ? Model.name
                           : read && info.name[0]        ? info.name
                                                         : "NONE";
        tfp_snprintf(text, sizeof(text), "%d: %s (M)", mp.entries + 1, name);
        // Stored with its folder, unlike the layout files; the slash is how act_on_choice tells
        // the two apart.
        add_entry(text, path);
    }
}

void list_icons() {
    // Must stay at index 0, which act_on_choice and first_choice both treat as "no icon of its
    // own".
    add_entry(_tr("Default"), CONFIG_GetIcon(Model.type));
    static FileName names[MAX_LIST_ENTRIES];
    // One less than the list holds, since the default entry already takes a place.
    unsigned count = list_files("modelico", ".bmp", names, MAX_LIST_ENTRIES - 1);
    char path[LIST_TEXT_LEN];
    for (unsigned i = 0; i < count; i++) {
        tfp_snprintf(path, sizeof(path), "%s%s", ICON_DIR, names[i].data());
        add_entry(names[i].data(), path);
    }
}

// Gives the index to highlight at opening, or -1 for none. With slot 3 current the model list
// starts at index 2.
int16_t first_choice() {
    switch (mp.list_kind) {
    case LIST_LOAD_MODEL: {
        int current = CONFIG_GetCurrentModel() - 1;
        return current >= 0 && current < mp.entries ? (int16_t)current : -1;
    }
    // Nothing is preselected, so pressing Save without picking a slot writes nothing.
    case LIST_COPY_MODEL: return -1;
    case LIST_ICON:
        // Model.icon holds a bare file name, so the folder prefix is skipped in the comparison. No
        // match, as with an empty icon, falls back to the default entry.
        for (unsigned i = 1; i < mp.entries; i++)
            if (!strcasecmp(mp.entry[i].file + ICON_DIR_LEN, Model.icon)) return (int16_t)i;
        return 0;
    case LIST_LAYOUT:
        for (unsigned i = 0; i < mp.entries; i++)
            if (!strcmp(mp.entry[i].file, "default.ini")) return (int16_t)i;
        return 0;
    default: return mp.entries ? 0 : -1;
    }
}

bool has_preview() {
    return mp.list_kind == LIST_LOAD_MODEL || mp.list_kind == LIST_COPY_MODEL ||
           mp.list_kind == LIST_ICON;
}

const char *preview_file() {
    return mp.chosen >= 0 && mp.chosen < mp.entries ? mp.entry[mp.chosen].file : NO_ICON;
}

const char *entry_text(uint8_t item, void *) {
    return item < mp.entries ? mp.entry[item].text : "";
}

// An index past the entries counts as no choice and is kept as -1, which act_on_choice ignores.
void entry_chosen(GuiObject *, uint16_t item, void *) {
    mp.chosen = item < mp.entries ? (int16_t)item : (int16_t)-1;
    // The preview object is created only for these kinds of list, so it must not be touched for
    // the others.
    if (has_preview()) GUI_ReplaceImage(&gui.preview, preview_file(), 0, 0);
}

void load_model(int number) {
    // Choosing the current slot leaves the model in memory as it is, unsaved changes included.
    if (number == CONFIG_GetCurrentModel()) return;
    // Comes before the read, which replaces the model in memory. The protocol is stopped before
    // that replacement and started again only after the mixer has calculated channels from the new
    // model.
    CONFIG_SaveModelIfNeeded();
    PROTOCOL_DeInit();
    CONFIG_ReadModel(number);
    CONFIG_SaveTxIfNeeded();
    PROTOCOL_Load();
    MIXER_Init();
    MIXER_CalcChannels();
    PROTOCOL_Init(0);
}

// The copy becomes the current model only once its file is written: a
// slot that cannot be written keeps the model where it was.
void copy_model(int number) {
    if (number == CONFIG_GetCurrentModel()) return;
    // Writes the model from memory, so unsaved changes go into the copy. Unlike load_model, this
    // function doesn't save them to the old slot first.
    if (!CONFIG_WriteModel(number)) return;
    PROTOCOL_DeInit();
    CONFIG_ReadModel(number);
    CONFIG_SaveTxIfNeeded();
    PROTOCOL_Load();
    PROTOCOL_Init(0);
}

void act_on_choice() {
    if (mp.chosen < 0 || mp.chosen >= mp.entries) return;
    const ModelListEntry &e = mp.entry[mp.chosen];
    switch (mp.list_kind) {
    case LIST_LOAD_MODEL: load_model(mp.chosen + 1); break;
    case LIST_COPY_MODEL: copy_model(mp.chosen + 1); break;
    case LIST_TEMPLATE:
        // Queued: the list's screen is torn down right after this, and a
        // dialog opened now would go with it unseen.
        if (!CONFIG_ReadTemplate(e.file))
            NOTICE_Warning(_tr("Template"), _tr("The template could not be read."));
        break;
    case LIST_ICON:
        // An empty name selects the icon of the model's type; any other entry stores its path
        // without the folder.
        if (mp.chosen == 0)
            Model.icon[0] = 0;
        else
            strlcpy(Model.icon, e.file + ICON_DIR_LEN, sizeof(Model.icon));
        break;
    case LIST_LAYOUT: {
        char path[LIST_TEXT_LEN];
        // "models/model2.ini" is used as it stands, while "default.ini" becomes
        // "layout/default.ini".
        if (strchr(e.file, '/'))
            strlcpy(path, e.file, sizeof(path));
        else
            tfp_snprintf(path, sizeof(path), "layout/%s", e.file);
        CONFIG_ReadLayout(path);
        break;
    }
    }
}

// The data pointer serves only as a flag: non-null carries out the choice, null just closes. The
// return page is called last, because objects it creates earlier would be removed with the list.
void close_list(GuiObject *, const void *data) {
    if (data) act_on_choice();
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    mp.return_page(0);
}

const char *action_text(GuiObject *, const void *) {
    return mp.list_kind == LIST_COPY_MODEL ? _tr("Save") : _tr("Load");
}

void act(GuiObject *obj, const void *) {
    // Passes &mp merely as a non-null value.
    close_list(obj, &mp);
}

} // namespace

void MODELPage_ShowLoadSave(int kind, void (*return_page)(int)) {
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    mp.return_page = return_page;
    mp.list_kind = (ModelListKind)kind;
    // add_entry appends, so entries from an earlier opening must be cleared first.
    mp.entries = 0;
    switch (mp.list_kind) {
    case LIST_LOAD_MODEL: list_models(false); break;
    case LIST_COPY_MODEL: list_models(true); break;
    case LIST_TEMPLATE: list_named_files("template", "template/"); break;
    case LIST_ICON: list_icons(); break;
    case LIST_LAYOUT: list_layouts(); break;
    }
    // Needs the filled list, and the list box and preview below need its result.
    mp.chosen = first_choice();
    PAGE_CreateCancelButton(CANCEL_X, BUTTON_Y, close_list);
    GUI_CreateButton(&gui.ok, ACTION_X, BUTTON_Y, BUTTON_96x24, action_text, act, nullptr);
    GUI_CreateListBox(&gui.list, LIST_X, LIST_Y, LIST_W, LIST_H, mp.entries, mp.chosen, entry_text,
                      entry_chosen, nullptr, nullptr);
    if (!has_preview()) return;
    uint16_t w = 0, h = 0;
    // The preview takes its size from the first image shown, which is NO_ICON when nothing is
    // chosen.
    LCD_ImageDimensions(preview_file(), &w, &h);
    GUI_CreateImageOffset(&gui.preview, PREVIEW_X, PREVIEW_Y, w, h, 0, 0, preview_file(), nullptr,
                          nullptr);
}
