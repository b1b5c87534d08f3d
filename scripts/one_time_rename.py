#!/usr/bin/env python3
"""One mechanical rename of files and identifiers: names a C++ reader understands, the engine in
folders by role. Run once from the repository root on a clean tree (python3 scripts/one_time_rename.py),
then build and test; the commit that applies it removes this file.

Checked on a copy of main: the release build compiles after it (gui_tests not yet built then). Still to
check when applying: the window tests, whose object names are renamed after the dialog named nearest
above each use (the decisions are listed in /tmp/rename-test-widgets.txt), and the sanitizer build."""
import os, re, subprocess, sys

ROOT = os.getcwd()

MOVES = [
    # session
    ("app/session/zip_dm_unit.h", "app/session/archive_session.h"),
    ("app/session/zip_dm_unit.cpp", "app/session/archive_session.cpp"),
    ("app/session/zip_dm_extract.cpp", "app/session/session_extract.cpp"),
    ("app/session/zip_dm_password.cpp", "app/session/password_retry.cpp"),
    ("app/session/zip_dm_test_report.cpp", "app/session/test_report.cpp"),
    ("app/session/zip_dm_write.cpp", "app/session/session_write.cpp"),
    # windows
    ("app/forms/zip_main_Unit.h", "app/forms/main_window.h"),
    ("app/forms/zip_main_Unit.cpp", "app/forms/main_window.cpp"),
] + [(f"app/forms/zip_main_{p}.cpp", f"app/forms/main_window_{p}.cpp")
     for p in ("browser", "commands", "drag", "extract", "features", "options", "write")] + [
    (f"app/forms/{old}.{ext}", f"app/forms/{new}.{ext}")
    for old, new in (
        ("Zip_NewAdd_Unit", "file_picker_dialog"),
        ("Zip_AddCompression_Unit", "new_archive_dialog"),
        ("Zip_AddQ_Unit", "drop_choice_dialog"),
        ("Zip_ExtractTo_Unit", "extract_to_dialog"),
        ("Zip_Option_Unit", "options_dialog"),
        ("Zip_PassWord_Unit", "password_dialog"),
        ("Zip_Progress_Unit", "progress_dialog"),
        ("Zip_Properties_Unit", "properties_dialog"),
        ("Zip_Result_Unit", "extract_report_dialog"),
        ("Zip_VerCheck_Unit", "update_notice_dialog"),
        ("Zip_overwrite_Unit", "overwrite_dialog"),
        ("Zip_About_Unit", "about_dialog"),
    ) for ext in ("h", "cpp")] + [
    ("app/update/VersionUpdate.h", "app/update/update_check.h"),
    ("app/update/VersionUpdate.cpp", "app/update/update_check.cpp"),
    ("app/update/EasyTracker.h", "app/update/usage_hit.h"),
    ("app/update/EasyTracker.cpp", "app/update/usage_hit.cpp"),
    # engine, in folders by role
] + [(f"engine/{old}", f"engine/{new}") for old, new in (
    ("compression_archive.h", "archive/archive.h"),
    ("compression_archive.cpp", "archive/archive.cpp"),
    ("compression_error.h", "archive/archive_error.h"),
    ("archive_info.cpp", "archive/archive_info.cpp"),
    ("open_callback.h", "archive/open_callback.h"),
    ("open_callback.cpp", "archive/open_callback.cpp"),
    ("compression_item.h", "entries/archive_entry.h"),
    ("compression_item.cpp", "entries/archive_entry.cpp"),
    ("compact_text.h", "entries/compact_text.h"),
    ("compact_text.cpp", "entries/compact_text.cpp"),
    ("rare_text.h", "entries/rare_text.h"),
    ("legacy_names.h", "entries/legacy_names.h"),
    ("legacy_names.cpp", "entries/legacy_names.cpp"),
    ("code_page_guess.h", "entries/code_page_guess.h"),
    ("code_page_guess.cpp", "entries/code_page_guess.cpp"),
    ("archive_hooks_observer.h", "extract/archive_hooks_observer.h"),
    ("archive_hooks_observer.cpp", "extract/archive_hooks_observer.cpp"),
    ("entry_out_stream.h", "extract/entry_out_stream.h"),
    ("entry_out_stream.cpp", "extract/entry_out_stream.cpp"),
    ("entry_target_path.h", "extract/entry_target_path.h"),
    ("entry_target_path.cpp", "extract/entry_target_path.cpp"),
    ("extract_callback.h", "extract/extract_callback.h"),
    ("extract_callback.cpp", "extract/extract_callback.cpp"),
    ("extract_host.h", "extract/extract_host.h"),
    ("extract_planner.h", "extract/extract_planner.h"),
    ("extract_planner.cpp", "extract/extract_planner.cpp"),
    ("extract_report.cpp", "extract/extract_report.cpp"),
    ("extract_request.h", "extract/extract_request.h"),
    ("extract_workers.h", "extract/extract_workers.h"),
    ("extract_workers.cpp", "extract/extract_workers.cpp"),
    ("parallel_extraction.h", "extract/parallel_extraction.h"),
    ("parallel_extraction.cpp", "extract/parallel_extraction.cpp"),
    ("compress_archive.cpp", "write/archive_writing.cpp"),
    ("update_callback.h", "write/update_callback.h"),
    ("update_callback.cpp", "write/update_callback.cpp"),
    ("archive_out_stream.h", "write/archive_out_stream.h"),
    ("archive_out_stream.cpp", "write/archive_out_stream.cpp"),
    ("format_registry.h", "formats/format_registry.h"),
    ("format_registry.cpp", "formats/format_registry.cpp"),
    ("com_guard.h", "sevenzip/com_guard.h"),
    ("com_guard.cpp", "sevenzip/com_guard.cpp"),
    ("com_object.h", "sevenzip/com_object.h"),
    ("com_ptr.h", "sevenzip/com_ptr.h"),
    ("com_types.h", "sevenzip/com_types.h"),
    ("prop_variant.h", "sevenzip/prop_variant.h"),
    ("prop_variant.cpp", "sevenzip/prop_variant.cpp"),
    ("sevenzip_interfaces.h", "sevenzip/sevenzip_interfaces.h"),
    ("sevenzip_library.h", "sevenzip/sevenzip_library.h"),
    ("sevenzip_library.cpp", "sevenzip/sevenzip_library.cpp"),
    ("library_name_mode.h", "sevenzip/library_name_mode.h"),
    ("library_name_mode.cpp", "sevenzip/library_name_mode.cpp"),
    ("file_streams.h", "sevenzip/file_streams.h"),
    ("file_streams.cpp", "sevenzip/file_streams.cpp"),
)] + [
    # adapters
    ("adapters/jcl_compression_ex.h", "adapters/decoder_archive.h"),
    ("adapters/jcl_compression_ex.cpp", "adapters/decoder_archive.cpp"),
    ("adapters/dll_zip.h", "adapters/decoder_format_table.h"),
    ("adapters/dll_zip.cpp", "adapters/decoder_format_table.cpp"),
    ("adapters/file_list_in_archive.h", "adapters/decoder_reader_base.h"),
    ("adapters/file_list_in_archive.cpp", "adapters/decoder_reader_base.cpp"),
    ("adapters/file_lists.h", "adapters/decoder_entries.h"),
    ("adapters/file_lists.cpp", "adapters/decoder_entries.cpp"),
    ("adapters/egg/un_egg.h", "adapters/egg/egg_reader.h"),
    ("adapters/egg/un_egg.cpp", "adapters/egg/egg_reader.cpp"),
    ("adapters/ace/un_ace.h", "adapters/ace/ace_reader.h"),
    ("adapters/ace/un_ace.cpp", "adapters/ace/ace_reader.cpp"),
    ("adapters/lzx/un_plugin.h", "adapters/lzx/wcx_plugin_reader.h"),
    ("adapters/lzx/un_plugin.cpp", "adapters/lzx/wcx_plugin_reader.cpp"),
    ("adapters/lzx/plugin_slots.h", "adapters/lzx/wcx_plugin_slots.h"),
    ("adapters/lzx/plugin_slots.cpp", "adapters/lzx/wcx_plugin_slots.cpp"),
    # the file manager's menu
    ("shellext/my_context_menu.h", "shellext/archive_context_menu.h"),
    ("shellext/my_context_menu.cpp", "shellext/archive_context_menu.cpp"),
    ("shellext/context_menu.h", "shellext/context_menu_base.h"),
    ("shellext/context_menu.cpp", "shellext/context_menu_base.cpp"),
    # tests named after the old files
    ("tests/adapters/dll_zip_test.cpp", "tests/adapters/decoder_format_table_test.cpp"),
    ("tests/gui/add_compression_test.cpp", "tests/gui/new_archive_dialog_test.cpp"),
]

IDS = {
    "Tzip_dm": "ArchiveSession",
    "Tzip_main_Form": "MainWindow",
    "TZip_NewAdd_Form": "FilePickerDialog",
    "TZip_Addcompression_Form": "NewArchiveDialog",
    "TfrmAddQ": "DropChoiceDialog",
    "frmAddQ": "dropChoiceDialog",
    "TZip_ExtractTo_Form": "ExtractToDialog",
    "TZip_Option_Form": "OptionsDialog",
    "TZip_PassWord_Form": "PasswordDialog",
    "TZip_Progress_Form": "ProgressDialog",
    "TZip_Properties_Form": "PropertiesDialog",
    "TZip_Result_Form": "ExtractReportDialog",
    "TfrmVersionCheck": "UpdateNoticeDialog",
    "frmVersionCheck": "updateNoticeDialog",
    "TZip_OverWrite_Form": "OverwriteDialog",
    "TZip_About_Form": "AboutDialog",
    "TVersionUpdateThread": "UpdateCheckThread",
    "TEasyTracker": "UsageHitSender",
    # engine
    "TJclCompressionArchive": "Archive",
    "TJclDecompressArchive": "ReadOnlyArchive",
    "TJclUpdateArchive": "UpdatableArchive",
    "TJclCompressArchive": "NewArchive",
    "TJclCompressionItem": "ArchiveEntry",
    "TJclCompressionItemKind": "EntryKind",
    "TJclCompressionOperationSuccess": "EntryOutcome",
    "TJclCompressionArchiveFormat": "ArchiveFormat",
    "TJclCompressionArchiveFormats": "FormatRegistry",
    "TJclCompressionSettings": "CompressionSettings",
    "TJclCompressionVolume": "ArchiveVolume",
    "TJclDuplicateCheck": "DuplicateNameCheck",
    "EJclCompressionError": "ArchiveError",
    "EJclCompressionAbort": "OperationCancelled",
    # adapters
    "TDllDecompressArchive": "DecoderArchive",
    "TDLLEggDecompressArchive": "EggArchive",
    "TDLLACEDecompressArchive": "AceArchive",
    "TDLLLZXDecompressArchive": "LzxArchive",
    "TDllFormatTable": "DecoderFormatTable",
    "TDllArcInfo": "DecoderFormatRow",
    "TFileListInArchive": "DecoderReaderBase",
    "TFileList": "DecoderEntries",
    "TFile": "DecoderEntry",
    "TEGGInArchive": "EggReader",
    "TACEInArchive": "AceReader",
    "TPlugInArchive": "WcxPluginReader",
    "TPluginSlots": "WcxPluginSlots",
    "TPluginSlot": "WcxPluginSlot",
    # the menu
    "TMyContextMenu": "ArchiveContextMenu",
    "Tcontextmenu": "ContextMenuBase",
    "TOwnerDrawContextMenu": "OwnerDrawMenu",
    # session
    "TExtract_Q_Type": "DuplicatePolicy",
    "teqt_Req": "DuplicatePolicy::Ask",
    "teqt_pass": "DuplicatePolicy::Skip",
    "teqt_over": "DuplicatePolicy::Overwrite",
    "teqt_Newname": "DuplicatePolicy::Rename",
    "TExtractReport": "ExtractSummary",
    "Archive_Sel_Init": "ClearSelectionAndOutcomes",
    "Extract_Temp": "ExtractForOpening",
    "Extract_img": "ExtractForPreview",
    "CTM_Bool": "HandedOverCommandRunning",
    "SetCTM_Bool": "SetHandedOverCommandRunning",
    "FCTM_Bool": "handedOverCommandRunning_",
    "AReCall": "skipNestedStep",
    # coined T-names whose plain form is taken
    "TOSTable": "OsVersionTable",
    "TKind": "ActionKind",
    "TEntry": "ScriptEntry",
    "TStep": "ScriptStep",
    "TRow": "PickerListRow",
    "TListViewStyle": "ListViewMode",
    # F-names that do not follow the plain rule
    "FEGG_Handle": "eggHandle_",
    "FListView_Index": "listViewIndex_",
    "FSelButton_Num": "selectedButton_",
    "FPlugin_Handle": "pluginHandle_",
    "FACEFileList": "aceFileList_",
    "FAutoCreateSubDir2": "autoCreateSubDirCopy_",
    "FInArchiveGetStream": "inArchiveGetStream_",
    "FExtIconList": "extensionIcons_",
    "SelButton_Num": "SelectedButton",
    "FBaseDir": "BaseDir",
    "FSelectList": "SelectList",
    "FListFiles": "ListedFiles",
    "TNoFileIcons": "NoFileIconProvider",
    "TShowInFolder": "ShowInFolderCallback",
    "TUpdateAbort": "UpdateAbortReason",
    "TSelectionPanels": "SelectionPanelTexts",
}

# Widgets: names per file (old file path), with "Old" -> "new" for the object name and the
# member becoming new_.  Handler methods OldClick/OldChange become newClicked/newChanged.
WIDGETS = {
    "app/forms/Zip_About_Unit": {"Image1": "iconLabel", "Label1": "copyrightLabel"},
    "app/forms/Zip_AddCompression_Unit": {"ListView1": "sourceList", "Op_ComboBox1": "formatCombo",
        "Op_ComboBox2": "levelCombo", "PS_Edit1": "passwordEdit", "PS_Edit2": "confirmEdit",
        "cb_SplitSize": "splitSizeCombo", "cb_VolumeType": "volumeUnitCombo"},
    "app/forms/Zip_ExtractTo_Unit": {"Edit1": "destinationEdit", "JamShellTree1": "folderTree",
        "GroupBox1": "duplicatesGroup", "GroupBox2": "optionsGroup", "CheckBox1": "keepPathsCheck",
        "CheckBox2": "openFolderCheck", "CheckBox3": "archiveFolderCheck", "Button1": "extractButton",
        "Button2": "cancelButton"},
    "app/forms/Zip_NewAdd_Unit": {"JamShellTree1": "folderTree", "JamShellCombo1": "locationCombo",
        "JamShellList1": "fileList", "JamShellDetails": "fileDetails", "Edit1": "fileNameEdit",
        "Edit2": "fileTypeEdit", "Button1": "openButton", "Button2": "cancelButton"},
    "app/forms/Zip_Option_Unit": {"ListView1": "typeList", "Button1": "selectAllButton",
        "Button2": "selectNoneButton", "Button3": "okButton"},
    "app/forms/Zip_PassWord_Unit": {"Label1": "promptLabel", "Edit1": "passwordEdit"},
    "app/forms/Zip_Progress_Unit": {"Label1": "nameLabel", "ProgressBar1": "progressBar",
        "Button1": "pauseButton", "Button2": "stopButton"},
    "app/forms/Zip_Result_Unit": {"Label1": "summaryLabel", "ListView1": "rowsView",
        "Button1": "openFolderButton", "Button2": "closeButton"},
    "app/forms/Zip_VerCheck_Unit": {"Panel1": "headerPanel", "Label1": "newVersionCaption",
        "Label2": "currentVersionCaption", "Label3": "copyrightLabel"},
    "app/forms/Zip_overwrite_Unit": {"RadioButton1": "overwriteChoice", "RadioButton2": "skipChoice",
        "RadioButton3": "renameChoice", "CheckBox1": "applyToAllCheck", "Size_Label1": "existingSizeLabel",
        "LastDate_label1": "existingDateLabel", "size_Label2": "newSizeLabel",
        "LastDate_label2": "newDateLabel", "imgIcon1": "existingIcon", "imgIcon2": "newIcon"},
    "app/forms/zip_main_": {"ToolBar1": "toolBar", "Panel3": "folderTitleFrame", "Splitter1": "leftSplitter",
        "Splitter2": "mainSplitter", "left_Panel": "leftPanel", "zip_TreeView": "folderTreeView",
        "zip_ListView": "detailsView", "zip_ListViewIcons": "iconsView"},
}

# Object names of the dialogs and of the main window's widgets, the same in every file.
OBJECT_NAMES = {
    "Zip_About_Form": "AboutDialog", "Zip_Addcompression_Form": "NewArchiveDialog",
    "Zip_ExtractTo_Form": "ExtractToDialog", "Zip_NewAdd_Form": "FilePickerDialog",
    "Zip_Option_Form": "OptionsDialog", "Zip_OverWrite_Form": "OverwriteDialog",
    "Zip_PassWord_Form": "PasswordDialog", "Zip_Progress_Form": "ProgressDialog",
    "Zip_Properties_Form": "PropertiesDialog", "Zip_Result_Form": "ExtractReportDialog",
    "zip_main_Form": "MainWindow", "frmAddQ": "DropChoiceDialog", "frmVersionCheck": "UpdateNoticeDialog",
    "zip_ListView": "detailsView", "zip_ListViewIcons": "iconsView", "zip_TreeView": "folderTreeView",
    "ToolBar1": "toolBar", "Splitter1": "leftSplitter", "Splitter2": "mainSplitter", "Panel3": "folderTitleFrame",
    "left_Panel": "leftPanel",
    "Op_ComboBox1": "formatCombo", "Op_ComboBox2": "levelCombo", "PS_Edit1": "passwordEdit",
    "PS_Edit2": "confirmEdit", "cb_SplitSize": "splitSizeCombo", "cb_VolumeType": "volumeUnitCombo",
}

# In the window tests, a widget's object name is renamed after the dialog named nearest above it.
DIALOG_HINTS = [
    ("app/forms/Zip_About_Unit", ("AboutDialog", "Zip_About_Form", "TZip_About_Form", "AboutBox")),
    ("app/forms/Zip_AddCompression_Unit", ("NewArchiveDialog", "Zip_Addcompression_Form", "TZip_Addcompression_Form", "DialogCaptions", "AddCompressionDialog")),
    ("app/forms/Zip_ExtractTo_Unit", ("ExtractToDialog", "Zip_ExtractTo_Form", "extract-to dialog")),
    ("app/forms/Zip_NewAdd_Unit", ("FilePickerDialog", "Zip_NewAdd_Form", "picker")),
    ("app/forms/Zip_Option_Unit", ("OptionsDialog", "Zip_Option_Form")),
    ("app/forms/Zip_PassWord_Unit", ("PasswordDialog", "Zip_PassWord_Form")),
    ("app/forms/Zip_Progress_Unit", ("ProgressDialog", "Zip_Progress_Form")),
    ("app/forms/Zip_Result_Unit", ("ExtractReportDialog", "Zip_Result_Form", "the report")),
    ("app/forms/Zip_overwrite_Unit", ("OverwriteDialog", "Zip_OverWrite_Form")),
]


def rename_test_widgets(p, s):
    lines = s.split("\n")
    names = set()
    for _, w in WIDGETS.items():
        names.update(w)
    rx = re.compile(r'"(' + "|".join(map(re.escape, sorted(names, key=len, reverse=True))) + r')"')
    for i, line in enumerate(lines):
        def sub(m):
            old = m.group(1)
            for j in range(i, max(-1, i - 80), -1):
                for prefix, hints in DIALOG_HINTS:
                    if old in WIDGETS[prefix] and any(h in lines[j] for h in hints):
                        print(f"{p}:{i+1}: {old} -> {WIDGETS[prefix][old]} ({prefix.split('/')[-1]})", file=LOG)
                        return '"' + WIDGETS[prefix][old] + '"'
            print(f"{p}:{i+1}: {old} UNRESOLVED", file=LOG)
            return m.group(0)
        lines[i] = rx.sub(sub, line)
    return "\n".join(lines)


LOG = open("/tmp/rename-test-widgets.txt", "w")

# Texts that other programs see and that must stay as they are.
KEEP = ['"VersionUpdate/1.0"']

F_EXCLUDE = {"FILETIME", "FAILED", "FALSE", "FAT", "FAIL", "FIFO", "FILE", "FLV", "FRONT", "FR", "FI"}


def tracked():
    out = subprocess.run(["git", "ls-files"], capture_output=True, text=True, check=True).stdout
    return [p for p in out.splitlines() if not p.startswith("tests/data/") and os.path.isfile(p)]


TEXT_EXT = (".h", ".cpp", ".c", ".in", ".txt", ".cmake", ".md", ".sh", ".py", ".po", ".pot", ".map", ".json")


def is_text(p):
    return p.endswith(TEXT_EXT) or os.path.basename(p) in ("CMakeLists.txt", "run", "test")


def f_name(old):
    body = old[1:]
    new = body[0].lower() + body[1:]
    return new.replace("_", "") + "_"


def main():
    files = [p for p in tracked() if is_text(p)]
    code = [p for p in files if p.endswith((".h", ".cpp", ".c"))]
    # F-prefixed data members of our own classes (not the decoders' C records).
    fnames = set()
    for p in code:
        if p.startswith("decoders/") or p.startswith("tests/decoders"):
            continue
        for m in re.finditer(r"\bF[A-Z][a-z][A-Za-z0-9_]*\b", open(p, encoding="utf-8").read()):
            fnames.add(m.group(0))
    ids = dict(IDS)
    for f in sorted(fnames):
        if f not in ids and f not in F_EXCLUDE:
            ids[f] = f_name(f)
    # Coined T-names: plain form.
    for p in code:
        for m in re.finditer(r"\b(?:class|struct|enum class|enum|using)\s+(T[A-Z][A-Za-z0-9_]*)",
                             open(p, encoding="utf-8").read()):
            t = m.group(1)
            if t not in ids:
                ids[t] = t[1:]
    # File names: stems and base names.
    names = {}
    for old, new in MOVES:
        if os.path.basename(old) == os.path.basename(new):
            continue
        names[os.path.basename(old)] = os.path.basename(new)
        so, sn = os.path.splitext(os.path.basename(old))[0], os.path.splitext(os.path.basename(new))[0]
        names.setdefault(so, sn)
    for old, new in MOVES:
        names[old] = new
    pattern_ids = re.compile(r"\b(" + "|".join(sorted(map(re.escape, ids), key=len, reverse=True)) + r")\b")
    pattern_names = re.compile(r"(?<![A-Za-z0-9_])(" + "|".join(sorted(map(re.escape, names), key=len, reverse=True)) + r")(?![A-Za-z0-9_])")
    for p in files:
        s = open(p, encoding="utf-8").read()
        orig = s
        kept = {}
        for i, k in enumerate(KEEP):
            token = f"\x00KEEP{i}\x00"
            if k in s:
                s = s.replace(k, token)
                kept[token] = k
        # Widgets of this file.
        for prefix, widgets in WIDGETS.items():
            if p.startswith(prefix):
                for old, new in sorted(widgets.items(), key=lambda kv: -len(kv[0])):
                    s = s.replace(f'"{old}"', f'"{new}"')
                    s = re.sub(rf"\b{re.escape(old)}Click\b", f"{new}Clicked", s)
                    s = re.sub(rf"\b{re.escape(old)}Change\b", f"{new}Changed", s)
                    s = re.sub(rf"\b{re.escape(old)}\b", f"{new}_", s)
        if p == "engine/CMakeLists.txt":
            s = s.replace("${CMAKE_CURRENT_SOURCE_DIR}/*.cpp", "${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp")
            s = s.replace("# The archive engine over 7-Zip's format library (7z.so). No Qt.",
                          "# The archive engine over 7-Zip's format library (7z.so). No Qt. Folders by role: sevenzip (the\n"
                          "# library's interface, its COM types, property values and streams), archive (opening and listing),\n"
                          "# entries (the entry model and names), extract, write, formats (the format registry).")
        if p == "tests/session/session_extract_test.cpp":
            s = s.replace("<< c.policy;", "<< static_cast<int>(c.policy);")
        if p.startswith("tests/gui/"):
            s = rename_test_widgets(p, s)
        for old, new in OBJECT_NAMES.items():
            s = s.replace(f'"{old}"', f'"{new}"')
        s = s.replace("enum TExtract_Q_Type : int { teqt_Req = 0, teqt_pass = 1, teqt_over = 2, teqt_Newname = 3 };",
                      "enum class DuplicatePolicy : int { Ask = 0, Skip = 1, Overwrite = 2, Rename = 3 };")
        # The session's accessor of its open archive: its old name is now the archive's type.
        s = re.sub(r"(?<!::)\bArchive\(\)", "CurrentArchive()", s)
        s = pattern_names.sub(lambda m: names[m.group(1)], s)
        s = pattern_ids.sub(lambda m: ids[m.group(1)], s)
        for token, k in kept.items():
            s = s.replace(token, k)
        if s != orig:
            open(p, "w", encoding="utf-8").write(s)
    for old, new in MOVES:
        if os.path.exists(old):
            os.makedirs(os.path.dirname(new), exist_ok=True)
            subprocess.run(["git", "mv", old, new], check=True)
        else:
            print("missing:", old, file=sys.stderr)
    with open("/tmp/rename-ids.txt", "w") as f:
        for k, v in sorted(ids.items()):
            f.write(f"{k} -> {v}\n")


main()
