#pragma once
// The lookup mask file consultas.qvx: fixed records of 1202 bytes.

// Appends the default mask records to the file named by the lookup settings
// (gAjustesConsultas.gRutaMascaraConsultas), creating it when missing. A file that
// cannot be created or written raises plataforma::ErrorVB (75).
void CrearMascarasConsultas();
