% compareVariants: draws the four variants fitted to one sweep, and their residuals.
%
% Reads, from the current folder (tarvelin-batch --compare leaves them there):
%   compare/compare.csv         the ranked variants: a header line, then per fitted variant
%                               rank,variant,caption,delta_aicc,akaike_weight,rms_s,rms_d
%   compare/<variant>/fitted.dat  one line per measured point: f [Hz], S measured, S model
%                               [Nm/rad], D measured, D model [Nms/rad]
% Draws the measured stiffness and damping with each variant's model over frequency, and below
% them each variant's relative residuals of stiffness and of damping. Saves the figure as
% compare/compare.png.
%
% Written for both MATLAB and GNU Octave: a plain script, '%' comments, single-quoted text.

cmpName = fullfile('compare', 'compare.csv');
cmpFid = fopen(cmpName, 'r');
if cmpFid < 0
  error('compareVariants:missingFile', '%s', ['Cannot open "' cmpName '" in ' pwd ...
        ': run tarvelin-batch --compare first.']);
end
cmpLine = fgetl(cmpFid);  % the header
cmpRows = {};
cmpLine = fgetl(cmpFid);
while ischar(cmpLine)
  if ~isempty(strtrim(cmpLine))
    cmpRows{end + 1} = strsplit(strtrim(cmpLine), ',', 'CollapseDelimiters', false);
  end
  cmpLine = fgetl(cmpFid);
end
fclose(cmpFid);
if isempty(cmpRows)
  error('compareVariants:badFile', '%s', ['"' cmpName '" lists no fitted variant.']);
end

cmpFits = {};
cmpLabels = {};
for cmpIndex = 1:numel(cmpRows)
  cmpRow = cmpRows{cmpIndex};
  if numel(cmpRow) ~= 7
    error('compareVariants:badFile', '%s', ['"' cmpName '" line ' num2str(cmpIndex + 1) ...
          ' does not hold seven fields.']);
  end
  cmpFitName = fullfile('compare', cmpRow{2}, 'fitted.dat');
  cmpData = load('-ascii', cmpFitName);
  if size(cmpData, 2) ~= 5 || isempty(cmpData)
    error('compareVariants:badFile', '%s', ['"' cmpFitName '" does not hold five numbers a line.']);
  end
  [cmpSorted, cmpOrder] = sort(cmpData(:, 1));
  cmpFits{end + 1} = cmpData(cmpOrder, :);
  cmpLabels{end + 1} = sprintf('%s. %s: dAICc %.1f, weight %.2f', cmpRow{1}, cmpRow{2}, ...
                               str2double(cmpRow{4}), str2double(cmpRow{5}));
  fprintf('%s\n', cmpLabels{end});
end

cmpColours = [0 0.447 0.741; 0.85 0.325 0.098; 0.466 0.674 0.188; 0.494 0.184 0.556];
cmpFreq = cmpFits{1}(:, 1);
cmpRange = [cmpFreq(1) / 1.15, cmpFreq(end) * 1.15];
cmpFigure = figure('Name', 'Comparison of the variants', 'NumberTitle', 'off', 'Color', 'w');
set(cmpFigure, 'PaperUnits', 'inches', 'PaperPositionMode', 'manual', ...
    'PaperPosition', [0 0 10 8]);

% Stiffness and damping: the measurements once, each variant's model as a line.
cmpTitles = {'Stiffness S [Nm/rad]', 'Damping D [Nms/rad]'};
cmpColumns = [2 4];
cmpTops = [0.72 0.47];
for cmpPanel = 1:2
  cmpAxes = axes('Position', [0.1 cmpTops(cmpPanel) 0.85 0.2]);
  cmpMeasured = cmpFits{1}(:, cmpColumns(cmpPanel));
  loglog(cmpFreq, cmpMeasured, 'ko', 'MarkerSize', 4);
  hold on;
  for cmpIndex = 1:numel(cmpFits)
    loglog(cmpFits{cmpIndex}(:, 1), cmpFits{cmpIndex}(:, cmpColumns(cmpPanel) + 1), '-', ...
           'Color', cmpColours(cmpIndex, :), 'LineWidth', 1.5);
  end
  hold off;
  grid on;
  xlim(cmpRange);
  ylabel(cmpTitles{cmpPanel});
  if cmpPanel == 1
    % Room above the curves for the legend.
    cmpValues = cmpMeasured(cmpMeasured > 0);
    if ~isempty(cmpValues)
      ylim([min(cmpValues) / 1.5, max(cmpValues) * 100]);
    end
    title('The variants fitted to one sweep, ranked by AICc');
    legend([{'measured'}, cmpLabels], 'Location', 'northwest', 'FontSize', 8);
  end
end

% The residuals, model / measured - 1 in percent, of stiffness and of damping.
cmpResidualTitles = {'Residual of S [%]', 'Residual of D [%]'};
cmpResidualTops = [0.27 0.07];
for cmpPanel = 1:2
  cmpAxes = axes('Position', [0.1 cmpResidualTops(cmpPanel) 0.85 0.14]);
  for cmpIndex = 1:numel(cmpFits)
    cmpData = cmpFits{cmpIndex};
    cmpColumn = cmpColumns(cmpPanel);
    semilogx(cmpData(:, 1), 100 * (cmpData(:, cmpColumn + 1) ./ cmpData(:, cmpColumn) - 1), ...
             'o-', 'Color', cmpColours(cmpIndex, :), 'MarkerSize', 3, 'LineWidth', 1);
    hold on;
  end
  semilogx(cmpRange, [0 0], 'k-');
  hold off;
  grid on;
  xlim(cmpRange);
  ylabel(cmpResidualTitles{cmpPanel});
end
xlabel('Frequency f [Hz]');

cmpPicture = fullfile('compare', 'compare.png');
print(cmpFigure, '-dpng', '-r100', cmpPicture);
disp(['Saved the figure as ' fullfile(pwd, cmpPicture)]);
