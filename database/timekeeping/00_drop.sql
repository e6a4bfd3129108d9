-- Drops every day-computation function before the objects are created again, whatever
-- their argument lists were in the version being replaced. This subsystem has no triggers.
DO $$
DECLARE
    r record;
BEGIN
    FOR r IN
        SELECT p.oid::regprocedure AS f
        FROM pg_proc p
        WHERE p.pronamespace = 'dbo'::regnamespace
          AND p.proname = ANY (ARRAY[
              'fn_get_codigo_expediente', 'fn_get_expediente_periodo_tipo', 'fn_horario_escala_dia',
              'fn_codhorario_escala_dia', 'expediente_dia', 'expediente_dia_codigo',
              'tk_noturno_min', 'tk_noturno_trab_min', 'fn_noturno', 'fn_noturno_trab',
              'noturno_inicio_fim', 'fn_horanoturna',
              'inverter_marcacoes', 'inverter_marcacoes_funcionario_data',
              'ajustar_ordem_marcacoes_fixas', 'ajustar_ordem_marcacoes_variaveis',
              'calcular_horario_variavel', 'calcular_horario_variavel_inicio_fim', 'tk_dividir_extra', 'pre_apontamento',
              'tk_pre_apontamento',
              'calcular_justificativa', 'apontamento_descontar_calculo_bcohora_manual', 'calcular_apontamento',
              'dsr_criar_tabela', 'dsr_datas', 'dsr_adicionar_data', 'dsr_calcular_desconto_lote',
              'extra_aplicar_porcento', 'bancohoras_automatico_update', 'bancohoras_calcular_automatico',
              'fn_data_apontamento_ok', 'tk_marcacao_slot', 'reimportar_marcacoes', 'tk_reimportar_marcacoes', 'criar_apontamento', 'tk_remover_dias',
              'fn_marcacao_status_descricao', 'tk_marcacao_status_texto', 'importar_marcacao', 'registrar_marcacao'])
    LOOP
        EXECUTE 'DROP FUNCTION ' || r.f::text;
    END LOOP;
END
$$;
GO
