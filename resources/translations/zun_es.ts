<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>EncodingNames</name>
    <message>
        <source>UTF-8 with BOM</source>
        <translation>UTF-8 con BOM</translation>
    </message>
</context>
<context>
    <name>zun_app::BigFileBanner</name>
    <message>
        <source>some features</source>
        <translation>algunas funciones</translation>
    </message>
    <message>
        <source>%1 is %2 — opened in %3 mode via mmap. %4 are paused for responsiveness.</source>
        <translation>%1 ocupa %2 — abierto en modo %3 mediante mmap. %4 están en pausa para mantener la fluidez.</translation>
    </message>
    <message>
        <source>Large files are memory-mapped and some expensive features are paused to keep editing responsive. They resume automatically for smaller files.</source>
        <translation>Los archivos grandes se proyectan en memoria y algunas funciones costosas se pausan para que la edición siga siendo fluida. Se reanudan automáticamente con archivos más pequeños.</translation>
    </message>
    <message>
        <source>Learn more</source>
        <translation>Más información</translation>
    </message>
</context>
<context>
    <name>zun_app::EditController</name>
    <message>
        <source>The selection is larger than %1 MiB and was not copied.</source>
        <translation>La selección supera %1 MiB y no se ha copiado.</translation>
    </message>
</context>
<context>
    <name>zun_app::EditorStatusBar</name>
    <message>
        <source>read-only</source>
        <translation>solo lectura</translation>
    </message>
    <message>
        <source>Ln %1, Col %2</source>
        <translation>Lín %1, Col %2</translation>
    </message>
    <message numerus="yes">
        <source>%n words</source>
        <translation>
            <numerusform>%n palabra</numerusform>
            <numerusform>%n palabras</numerusform>
        </translation>
    </message>
    <message>
        <source>Page %1 / %2</source>
        <translation>Página %1 / %2</translation>
    </message>
    <message>
        <source>Encoding: %1. Click to change.</source>
        <translation>Codificación: %1. Haga clic para cambiarla.</translation>
    </message>
</context>
<context>
    <name>zun_app::EditorWidget</name>
    <message>
        <source>File reloaded</source>
        <translation>Archivo recargado</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Archivo</translation>
    </message>
    <message>
        <source>Opening %1…</source>
        <translation>Abriendo %1…</translation>
    </message>
    <message>
        <source>No results</source>
        <translation>Sin resultados</translation>
    </message>
    <message numerus="yes">
        <source>%Ln+ matches</source>
        <translation>
            <numerusform>%Ln+ coincidencia</numerusform>
            <numerusform>%Ln+ coincidencias</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln matches</source>
        <translation>
            <numerusform>%Ln coincidencia</numerusform>
            <numerusform>%Ln coincidencias</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 de %2</translation>
    </message>
    <message>
        <source>No matches in view</source>
        <translation>No hay coincidencias a la vista</translation>
    </message>
    <message>
        <source>%1 in view</source>
        <translation>%1 a la vista</translation>
    </message>
    <message>
        <source>No nearby match</source>
        <translation>No hay coincidencias cercanas</translation>
    </message>
    <message numerus="yes">
        <source>Replaced %Ln matches near the view; more may remain.</source>
        <translation>
            <numerusform>Se reemplazó %Ln coincidencia cerca de la vista; puede haber más.</numerusform>
            <numerusform>Se reemplazaron %Ln coincidencias cerca de la vista; puede haber más.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>zun_app::ExternalChangeBanner</name>
    <message>
        <source>Reload</source>
        <translation>Recargar</translation>
    </message>
    <message>
        <source>Keep my changes</source>
        <translation>Conservar mis cambios</translation>
    </message>
    <message>
        <source>Learn more</source>
        <translation>Más información</translation>
    </message>
    <message>
        <source>%1 changed on disk</source>
        <translation>%1 ha cambiado en el disco</translation>
    </message>
    <message>
        <source>%1 deleted on disk</source>
        <translation>%1 se ha eliminado del disco</translation>
    </message>
</context>
<context>
    <name>zun_app::FindBar</name>
    <message>
        <source>Regular expression (RE2 syntax)</source>
        <translation>Expresión regular (sintaxis RE2)</translation>
    </message>
    <message>
        <source>Match case</source>
        <translation>Coincidir mayúsculas y minúsculas</translation>
    </message>
    <message>
        <source>Whole word</source>
        <translation>Palabra completa</translation>
    </message>
    <message>
        <source>Wrap around</source>
        <translation>Continuar desde el principio</translation>
    </message>
    <message>
        <source>Find in selection</source>
        <translation>Buscar en la selección</translation>
    </message>
    <message>
        <source>Highlight all matches</source>
        <translation>Resaltar todas las coincidencias</translation>
    </message>
    <message>
        <source>Preserve case</source>
        <translation>Conservar mayúsculas</translation>
    </message>
    <message>
        <source>Find:</source>
        <translation>Buscar:</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Recent searches</source>
        <translation>Búsquedas recientes</translation>
    </message>
    <message>
        <source>Previous match (Shift+Enter, Shift+F3)</source>
        <translation>Coincidencia anterior (Mayús+Intro, Mayús+F3)</translation>
    </message>
    <message>
        <source>Next match (Enter, F3)</source>
        <translation>Coincidencia siguiente (Intro, F3)</translation>
    </message>
    <message>
        <source>Close (Esc)</source>
        <translation>Cerrar (Esc)</translation>
    </message>
    <message>
        <source>Replace:</source>
        <translation>Reemplazar:</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Reemplazar</translation>
    </message>
    <message>
        <source>Recent replacements</source>
        <translation>Reemplazos recientes</translation>
    </message>
    <message>
        <source>Replace All</source>
        <translation>Reemplazar todo</translation>
    </message>
    <message>
        <source>Replace all matches in one undo group</source>
        <translation>Reemplazar todas las coincidencias en un solo paso de deshacer</translation>
    </message>
</context>
<context>
    <name>zun_app::RecentMenuItem</name>
    <message>
        <source>Missing on disk</source>
        <translation>No está en el disco</translation>
    </message>
</context>
<context>
    <name>zun_app::RecoveryBanner</name>
    <message>
        <source>Apply</source>
        <translation>Aplicar</translation>
    </message>
    <message>
        <source>Open beside</source>
        <translation>Abrir al lado</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Descartar</translation>
    </message>
    <message>
        <source>Learn more</source>
        <translation>Más información</translation>
    </message>
    <message>
        <source>%1 changed on disk since the last session. Apply its unsaved changes to the new version?</source>
        <translation>%1 ha cambiado en el disco desde la última sesión. ¿Aplicar sus cambios sin guardar a la nueva versión?</translation>
    </message>
    <message>
        <source>%1 changed on disk: %2 of %3 unsaved changes from the last session no longer fit it.</source>
        <translation>%1 ha cambiado en el disco: %2 de %3 cambios sin guardar de la última sesión ya no encajan.</translation>
    </message>
    <message>
        <source>%1 changed on disk: the unsaved changes from the last session no longer fit it.</source>
        <translation>%1 ha cambiado en el disco: los cambios sin guardar de la última sesión ya no encajan.</translation>
    </message>
    <message>
        <source>%1 changed on disk: the unsaved changes from the last session no longer fit it (not fitting: %2).</source>
        <translation>%1 ha cambiado en el disco: los cambios sin guardar de la última sesión ya no encajan (no encajan: %2).</translation>
    </message>
    <message>
        <source>%1 was deleted: the unsaved changes from the last session have nothing to apply to.</source>
        <translation>%1 se ha eliminado: los cambios sin guardar de la última sesión no tienen dónde aplicarse.</translation>
    </message>
    <message>
        <source>%1 does not exist. Restore the unsaved text from the last session? Saving it creates the file.</source>
        <translation>%1 no existe. ¿Restaurar el texto sin guardar de la última sesión? Al guardarlo se creará el archivo.</translation>
    </message>
    <message>
        <source>The unsaved changes from the last session could not be restored.</source>
        <translation>No se han podido restaurar los cambios sin guardar de la última sesión.</translation>
    </message>
</context>
<context>
    <name>zun_app::TextView</name>
    <message>
        <source>Go To Line</source>
        <translation>Ir a la línea</translation>
    </message>
    <message>
        <source>Line:</source>
        <translation>Línea:</translation>
    </message>
</context>
</TS>
