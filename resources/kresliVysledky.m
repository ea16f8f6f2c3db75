% kresliVysledky: plots a finished fit over frequency.
%
% Reads, from the current folder:
%   fitted.dat   one line per measured point: f [Hz], S measured, S model [Nm/rad],
%                D measured, D model [Nms/rad], separated by blanks
%   output2.dat  one fitted coefficient per line: 6 lines = c1 c2 c3 k1 k2 k3,
%                7 lines = c1 c2 c3 c4 k1 k2 k3, 8 lines = c1..c4 k1..k4
%   fitreport.txt  (optional) the fit report Tarvelin writes: where it is present and
%                belongs to these coefficients, their 95% intervals are shown beside them
%   MaxwellOut.gms (its age only) output2.dat older than it is left from an earlier run: the
%                plot is drawn and says so in its title, without intervals
% Draws stiffness and damping (measured as markers, model as a line) and, below them, the
% relative residuals of both (model / measured - 1) on a logarithmic frequency axis. A value
% axis is logarithmic where its positive data span more than one and a half decades. Saves
% the figure as fitted.png, so a run without a screen still leaves the picture.
%
% Written for both MATLAB and GNU Octave: a plain script (no local functions, which the
% two place differently), '%' comments, single-quoted text, 'end' only.

missingHint = 'Run the optimization first ("Run optimization"), wait until it has finished, then plot again.';
badHint = 'The optimization may have failed or not finished yet: run it again, let it finish, then plot again.';

% A picture of an earlier fit must not pass for this one if this run fails.
if exist('fitted.png', 'file')
  delete('fitted.png');
end

% ---- fitted.dat: five numbers a line ----
fitName = 'fitted.dat';
fitFid = fopen(fitName, 'r');
if fitFid < 0
  error('kresliVysledky:missingFile', '%s', ['Cannot open "' fitName '" in ' pwd ...
        ': the file is missing or unreadable. ' missingHint]);
end
fitData = zeros(0, 5);
fitProblem = '';
fitLineNo = 0;
fitLine = fgetl(fitFid);
while ischar(fitLine)
  fitLineNo = fitLineNo + 1;
  fitLine = strtrim(fitLine);
  if ~isempty(fitLine)
    [fitValues, fitCount, fitErr, fitNext] = sscanf(fitLine, '%f');
    if fitCount ~= 5 || ~isempty(fitErr) || fitNext <= length(fitLine) ...
        || any(~isfinite(fitValues))
      fitProblem = sprintf('line %d is "%s", expected five numbers (f, S measured, S model, D measured, D model)', ...
                           fitLineNo, fitLine);
      break;
    end
    if fitValues(1) <= 0
      fitProblem = sprintf('line %d has the frequency %g, expected a positive frequency', ...
                           fitLineNo, fitValues(1));
      break;
    end
    fitData(end + 1, :) = fitValues(:)';
  end
  fitLine = fgetl(fitFid);
end
fclose(fitFid);
if isempty(fitProblem) && isempty(fitData)
  fitProblem = 'it holds no measured points';
end
if ~isempty(fitProblem)
  error('kresliVysledky:badFile', '%s', ['"' fitName '" in ' pwd ' cannot be plotted: ' ...
        fitProblem '. ' badHint]);
end

% ---- output2.dat: one coefficient a line ----
coefName = 'output2.dat';
coefFid = fopen(coefName, 'r');
if coefFid < 0
  error('kresliVysledky:missingFile', '%s', ['Cannot open "' coefName '" in ' pwd ...
        ': the file is missing or unreadable. ' missingHint]);
end
coefValues = zeros(0, 1);
coefProblem = '';
coefLineNo = 0;
coefLine = fgetl(coefFid);
while ischar(coefLine)
  coefLineNo = coefLineNo + 1;
  coefLine = strtrim(coefLine);
  if ~isempty(coefLine)
    [coefValue, coefCount, coefErr, coefNext] = sscanf(coefLine, '%f');
    if coefCount ~= 1 || ~isempty(coefErr) || coefNext <= length(coefLine) ...
        || ~isfinite(coefValue)
      coefProblem = sprintf('line %d is "%s", expected one number', coefLineNo, coefLine);
      break;
    end
    coefValues(end + 1, 1) = coefValue;
  end
  coefLine = fgetl(coefFid);
end
fclose(coefFid);
if isempty(coefProblem)
  if length(coefValues) == 6
    coefNames = {'c1', 'c2', 'c3', 'k1', 'k2', 'k3'};
  elseif length(coefValues) == 7
    coefNames = {'c1', 'c2', 'c3', 'c4', 'k1', 'k2', 'k3'};
  elseif length(coefValues) == 8
    coefNames = {'c1', 'c2', 'c3', 'c4', 'k1', 'k2', 'k3', 'k4'};
  else
    coefProblem = sprintf('it holds %d coefficients, expected 6, 7 or 8 (one a line)', ...
                          length(coefValues));
  end
end
if ~isempty(coefProblem)
  error('kresliVysledky:badFile', '%s', ['"' coefName '" in ' pwd ' cannot be plotted: ' ...
        coefProblem '. ' badHint]);
end

% ---- results older than the model file are left from an earlier run ----
% A run writes output2.dat after its model file MaxwellOut.gms was written, so the results of
% this run are never older than it; older ones are an earlier run's (this one did not finish
% or failed). dir gives whole seconds here, so equal times count as this run's.
earlierRun = false;
modelInfo = dir('MaxwellOut.gms');
coefInfo = dir(coefName);
if numel(modelInfo) == 1 && numel(coefInfo) == 1 && coefInfo.datenum < modelInfo.datenum
  earlierRun = true;
  disp(['output2.dat is older than MaxwellOut.gms: these results are not this run''s. ' ...
        'The run did not finish or failed: see MaxwellOut.lst.']);
end

% ---- fitreport.txt: the 95% intervals, where the report belongs to these coefficients ----
% A coefficient row reads "c1  <value>  <std. error>  <rel. SE>  [<low>, <high>] <unit>", or
% "c1  <value>  at its lower limit: no interval". A report whose values differ from
% output2.dat is left from an earlier fit and is not used.
reportName = 'fitreport.txt';
intervalText = repmat({''}, 1, length(coefValues));
reportFid = -1;
if ~earlierRun
  reportFid = fopen(reportName, 'r');
end
if reportFid >= 0
  reportLine = fgetl(reportFid);
  while ischar(reportLine)
    reportTokens = regexp(reportLine, '^\s*([ck][1-4])\s+(\S+)\s+\S+\s+\S+\s+\[([^,\]]+),\s*([^\]]+)\]', ...
                          'tokens', 'once');
    reportLimit = regexp(reportLine, '^\s*([ck][1-4])\s+(\S+)\s+at its (lower|upper) limit', ...
                         'tokens', 'once');
    reportItem = '';
    if ~isempty(reportTokens)
      reportName1 = reportTokens{1};
      reportValue = str2double(reportTokens{2});
      reportItem = sprintf('[%.4g, %.4g]', str2double(reportTokens{3}), str2double(reportTokens{4}));
    elseif ~isempty(reportLimit)
      reportName1 = reportLimit{1};
      reportValue = str2double(reportLimit{2});
      reportItem = ['(at its ' reportLimit{3} ' limit)'];
    end
    if ~isempty(reportItem)
      reportIndex = find(strcmp(coefNames, reportName1));
      if isempty(reportIndex) || abs(reportValue - coefValues(reportIndex)) > ...
          1e-9 * max(abs(coefValues(reportIndex)), 1e-300)
        intervalText = repmat({''}, 1, length(coefValues));
        disp(['Not showing the intervals of ' reportName ': it belongs to another fit.']);
        break;
      end
      intervalText{reportIndex} = reportItem;
    end
    reportLine = fgetl(reportFid);
  end
  fclose(reportFid);
end

% ---- the coefficients as text: stiffness ones above, damping ones below, three a line ----
disp('Fitted coefficients (output2.dat):');
stiffItems = {};
dampItems = {};
for coefIndex = 1:length(coefValues)
  fprintf('  %s = %.10g\n', coefNames{coefIndex}, coefValues(coefIndex));
  coefItem = sprintf('%s = %.6g', coefNames{coefIndex}, coefValues(coefIndex));
  if ~isempty(intervalText{coefIndex})
    coefItem = [coefItem ' ' intervalText{coefIndex}];
  end
  if coefNames{coefIndex}(1) == 'c'
    stiffItems{end + 1} = coefItem;
  else
    dampItems{end + 1} = coefItem;
  end
end
if any(~cellfun('isempty', intervalText))
  intervalNote = ' (95% intervals from fitreport.txt)';
  disp('95% intervals (fitreport.txt):');
  for coefIndex = 1:length(coefValues)
    fprintf('  %s %s\n', coefNames{coefIndex}, intervalText{coefIndex});
  end
else
  intervalNote = '';
end
stiffTitle = {['Stiffness S, fitted [Nm/rad]' intervalNote]};
for titleIndex = 1:3:length(stiffItems)
  stiffTitle{end + 1} = strjoin(stiffItems(titleIndex:min(titleIndex + 2, numel(stiffItems))), '     ');
end
dampTitle = {['Damping D, fitted [Nms/rad]' intervalNote]};
for titleIndex = 1:3:length(dampItems)
  dampTitle{end + 1} = strjoin(dampItems(titleIndex:min(titleIndex + 2, numel(dampItems))), '     ');
end

% Results of an earlier run say so above everything else, in red.
figureName = 'Fitted model';
stiffColours = repmat({'k'}, 1, numel(stiffTitle));
if earlierRun
  figureName = 'Fitted model: NOT THIS RUN''S RESULTS';
  stiffTitle = [{'Not this run''s results: output2.dat is older than MaxwellOut.gms (see MaxwellOut.lst)'}, ...
                stiffTitle];
  stiffColours = [{'r'}, stiffColours];
end

% ---- the figure: 1000 x 750 pixels, on the screen as in the picture (10 x 7.5 inches at
% 100 dpi), so that what fits in one fits in the other ----
fitFreq = fitData(:, 1);
[fitFreq, fitOrder] = sort(fitFreq);
fitData = fitData(fitOrder, :);
% The measured range with a small margin, not the whole decades around it.
plotRange = [fitFreq(1) / 1.15, fitFreq(end) * 1.15];
figureSize = [1000 750];
screenSize = get(0, 'ScreenSize');
figureCorner = max([1 1], floor((screenSize(3:4) - figureSize) / 2));
plotFigure = figure('Name', figureName, 'NumberTitle', 'off', 'Color', 'w', ...
                    'Units', 'pixels', 'Position', [figureCorner figureSize]);
set(plotFigure, 'PaperUnits', 'inches', 'PaperPositionMode', 'manual', ...
    'PaperPosition', [0 0 10 7.5]);

% A value axis is logarithmic where its data are positive and span more than 1.5 decades.
stiffValues = [fitData(:, 2); fitData(:, 3)];
stiffLog = all(stiffValues > 0) && max(stiffValues) / min(stiffValues) > 10^1.5;
dampValues = [fitData(:, 4); fitData(:, 5)];
dampLog = all(dampValues > 0) && max(dampValues) / min(dampValues) > 10^1.5;

% Three panels of one width with room above each for its lines of text, and the legends in a
% column of their own on the right, clear of the data: the axes and legends are placed, not
% left to subplot and legend, whose gaps are too narrow and whose legends cover points.
panelLeft = 0.1;
panelWidth = 0.73;
legendLeft = 0.85;
legendSize = [0.13 0.07];
stiffPosition = [panelLeft 0.66 panelWidth 0.18];
dampPosition = [panelLeft 0.355 panelWidth 0.18];
residualPosition = [panelLeft 0.07 panelWidth 0.18];

stiffAxes = subplot(3, 1, 1);
plot(fitFreq, fitData(:, 2), 'o', fitFreq, fitData(:, 3), '-', 'LineWidth', 1.5);
set(stiffAxes, 'XScale', 'log');
if stiffLog
  set(stiffAxes, 'YScale', 'log');
end
grid on;
ylabel('Stiffness S [Nm/rad]');
xlim(plotRange);
% One text object a line: gnuplot, which draws Octave's figures, takes no multi-line title.
for titleIndex = 1:numel(stiffTitle)
  text(0.5, 1 + 0.12 * (numel(stiffTitle) - titleIndex) + 0.03, stiffTitle{titleIndex}, ...
       'Units', 'normalized', 'HorizontalAlignment', 'center', 'VerticalAlignment', 'bottom', ...
       'Color', stiffColours{titleIndex});
end
stiffLegend = legend('measured', 'model', 'Location', 'northeastoutside');

dampAxes = subplot(3, 1, 2);
plot(fitFreq, fitData(:, 4), 'o', fitFreq, fitData(:, 5), '-', 'LineWidth', 1.5);
set(dampAxes, 'XScale', 'log');
if dampLog
  set(dampAxes, 'YScale', 'log');
end
grid on;
ylabel('Damping D [Nms/rad]');
xlim(plotRange);
for titleIndex = 1:numel(dampTitle)
  text(0.5, 1 + 0.12 * (numel(dampTitle) - titleIndex) + 0.03, dampTitle{titleIndex}, ...
       'Units', 'normalized', 'HorizontalAlignment', 'center', 'VerticalAlignment', 'bottom');
end
dampLegend = legend('measured', 'model', 'Location', 'northeastoutside');

% The misfit: relative residuals in percent, the quantity the fit minimises.
residualAxes = subplot(3, 1, 3);
residualS = 100 * (fitData(:, 3) ./ fitData(:, 2) - 1);
residualD = 100 * (fitData(:, 5) ./ fitData(:, 4) - 1);
plot(fitFreq, residualS, 'o-', fitFreq, residualD, 's-', plotRange, [0 0], 'k-', 'LineWidth', 1);
set(residualAxes, 'XScale', 'log');
grid on;
xlabel('Frequency f [Hz]');
ylabel('Relative residual [%]');
xlim(plotRange);
title(sprintf('Relative residuals, model / measured - 1: RMS %.3g %% (S), %.3g %% (D)', ...
              sqrt(mean(residualS .^ 2)), sqrt(mean(residualD .^ 2))));
residualLegend = legend('stiffness S', 'damping D', 'Location', 'northeastoutside');

% Placed last, once every legend exists: a legend may move its axes when it is made.
set(stiffAxes, 'Position', stiffPosition);
set(dampAxes, 'Position', dampPosition);
set(residualAxes, 'Position', residualPosition);
set(stiffLegend, 'Position', [legendLeft, sum(stiffPosition([2 4])) - legendSize(2), legendSize]);
set(dampLegend, 'Position', [legendLeft, sum(dampPosition([2 4])) - legendSize(2), legendSize]);
set(residualLegend, 'Position', ...
    [legendLeft, sum(residualPosition([2 4])) - legendSize(2), legendSize]);

% What was drawn, as the axes hold it, for a reader of the log.
fprintf('Axes: stiffness %s, damping %s, residuals %s (value scale)\n', ...
        get(stiffAxes, 'YScale'), get(dampAxes, 'YScale'), get(residualAxes, 'YScale'));

print(plotFigure, '-dpng', '-r100', 'fitted.png');
disp(['Saved the figure as ' fullfile(pwd, 'fitted.png')]);
