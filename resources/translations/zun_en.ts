<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>zun_app::DiffPeekPopover</name>
    <message numerus="yes">
        <source>+%n more lines</source>
        <translation>
            <numerusform>+%n more line</numerusform>
            <numerusform>+%n more lines</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>added %n lines · Revert removes them</source>
        <translation>
            <numerusform>added %n line · Revert removes it</numerusform>
            <numerusform>added %n lines · Revert removes them</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>removed %n lines · Revert restores them</source>
        <translation>
            <numerusform>removed %n line · Revert restores it</numerusform>
            <numerusform>removed %n lines · Revert restores them</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>zun_app::EditorStatusBar</name>
    <message numerus="yes">
        <source>%n words</source>
        <translation>
            <numerusform>%n word</numerusform>
            <numerusform>%n words</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>zun_app::EditorWidget</name>
    <message numerus="yes">
        <source>%Ln+ matches</source>
        <translation>
            <numerusform>%Ln+ matches</numerusform>
            <numerusform>%Ln+ matches</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln matches</source>
        <translation>
            <numerusform>%Ln match</numerusform>
            <numerusform>%Ln matches</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Replaced %Ln matches near the view; more may remain.</source>
        <translation>
            <numerusform>Replaced %Ln match near the view; more may remain.</numerusform>
            <numerusform>Replaced %Ln matches near the view; more may remain.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>zun_app::FindInFilesDock</name>
    <message numerus="yes">
        <source>%1 of %Ln file(s)</source>
        <translation>
            <numerusform>%1 of %Ln file</numerusform>
            <numerusform>%1 of %Ln files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s)</source>
        <translation>
            <numerusform>%Ln file</numerusform>
            <numerusform>%Ln files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Searching… %Ln match(es) · %1</source>
        <translation>
            <numerusform>Searching… %Ln match · %1</numerusform>
            <numerusform>Searching… %Ln matches · %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>in %Ln file(s)</source>
        <translation>
            <numerusform>in %Ln file</numerusform>
            <numerusform>in %Ln files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Stopped · %Ln match(es) %1</source>
        <translation>
            <numerusform>Stopped · %Ln match %1</numerusform>
            <numerusform>Stopped · %Ln matches %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln match(es) %1 · %2 s</source>
        <translation>
            <numerusform>%Ln match %1 · %2 s</numerusform>
            <numerusform>%Ln matches %1 · %2 s</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 · %n folder(s)</source>
        <translation>
            <numerusform>%1 · %n folder</numerusform>
            <numerusform>%1 · %n folders</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more are being checked — results may be incomplete</source>
        <translation>
            <numerusform>%1 and %n more is being checked — results may be incomplete</numerusform>
            <numerusform>%1 and %n more are being checked — results may be incomplete</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1: %n set(s)</source>
        <translation>
            <numerusform>%1: %n set</numerusform>
            <numerusform>%1: %n sets</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Project: %n set(s)</source>
        <translation>
            <numerusform>Project: %n set</numerusform>
            <numerusform>Project: %n sets</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>zun_app::FindInFilesWorker</name>
    <message numerus="yes">
        <source>%n folder(s) could not be listed</source>
        <translation>
            <numerusform>%n folder could not be listed</numerusform>
            <numerusform>%n folders could not be listed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) could not be read</source>
        <translation>
            <numerusform>%n file could not be read</numerusform>
            <numerusform>%n files could not be read</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n document(s) over 64 MiB were not searched</source>
        <translation>
            <numerusform>%n document over 64 MiB was not searched</numerusform>
            <numerusform>%n documents over 64 MiB were not searched</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n document(s) that made their reader crash were not searched</source>
        <translation>
            <numerusform>%n document that made its reader crash was not searched</numerusform>
            <numerusform>%n documents that made their reader crash were not searched</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) may have more matches than shown</source>
        <translation>
            <numerusform>%n file may have more matches than shown</numerusform>
            <numerusform>%n files may have more matches than shown</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>zun_app::WindowPrompts</name>
    <message numerus="yes">
        <source>%n document(s) have unsaved changes. Save before closing?</source>
        <translation>
            <numerusform>%n document(s) have unsaved changes. Save before closing?</numerusform>
            <numerusform>%n document(s) have unsaved changes. Save before closing?</numerusform>
        </translation>
    </message>
</context>
</TS>
